<?xml version="1.0"?>
<!-- Drops deleted elements and applies a row action to every table. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
	xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<xsl:output method="xml"/>
	<xsl:param name="pats" select="document('pattern.xml')"/>
	<xsl:param name="action" select="'Delete'"/>
	<xsl:param name="tableItem" select="''"/>
	<xsl:param name="tableItemRow" select="1"/>
	<xsl:variable name="deleted" select="string($pats/patterns/Actions/Delete/@Status)"/>
	<xsl:variable name="selected" select="string($pats/patterns/Actions/Select/@Status)"/>
	<xsl:variable name="deselected" select="string($pats/patterns/Actions/Deselect/@Status)"/>

	<xsl:template match="*">
		<xsl:if test="not(@Status = $deleted)">
			<xsl:copy>
				<xsl:copy-of select="@*"/>
				<xsl:if test="$action = 'Identify' and (self::Brevic or self::Brevics)">
					<xsl:attribute name="Id"><xsl:value-of select="generate-id()"/></xsl:attribute>
				</xsl:if>
				<xsl:apply-templates select="node()"/>
			</xsl:copy>
		</xsl:if>
	</xsl:template>

	<xsl:template match="text()|comment()|processing-instruction()"><xsl:copy/></xsl:template>

	<xsl:template match="table/tr">
		<xsl:choose>
			<xsl:when test="$action = 'Deselect'">
				<xsl:if test="not(@Status = $deselected)"><xsl:copy-of select="."/></xsl:if>
			</xsl:when>
			<xsl:when test="$action = 'Select'">
				<xsl:if test="@Status = $selected"><xsl:copy-of select="."/></xsl:if>
			</xsl:when>
			<xsl:otherwise>
				<xsl:variable name="hit" select="(@item and @item = $tableItem and not($tableItemRow &gt; 1))
					or (not(@item) and count(preceding-sibling::tr) + 1 = $tableItem)"/>
				<xsl:copy>
					<xsl:copy-of select="@*"/>
					<xsl:if test="$hit"><xsl:attribute name="Status"><xsl:value-of select="$deleted"/></xsl:attribute></xsl:if>
					<xsl:copy-of select="node()"/>
				</xsl:copy>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>
</xsl:stylesheet>
