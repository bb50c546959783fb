<?xml version="1.0"?>
<!-- Heads and bodies of rectangle and center tables: body lines are numbered
     by their row among all rows, the header row counting as 1. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
	xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<xsl:template match="table" mode="Rect"><xsl:call-template name="numbered_rows"/></xsl:template>
	<xsl:template match="table" mode="Center"><xsl:call-template name="numbered_rows"/></xsl:template>

	<xsl:template name="numbered_rows">
		<xsl:choose>
			<xsl:when test="$command = 'head' or string($tableItem) = '0'">
				<xsl:apply-templates select="tr[th][1]" mode="line"/>
			</xsl:when>
			<xsl:when test="$command = 'body' or $tableItem = 'body'">
				<xsl:for-each select="tr[td][not(@Status = 'deleted')]">
					<xsl:value-of select="concat(count(preceding-sibling::tr) + 1, $tab, 1, $tab)"/>
					<xsl:apply-templates select="." mode="line"/>
					<xsl:value-of select="$newline"/>
				</xsl:for-each>
			</xsl:when>
			<xsl:when test="number($tableItem) &gt; 0">
				<xsl:apply-templates select="tr[number($tableItem)]" mode="line"/>
			</xsl:when>
			<xsl:otherwise>
				<xsl:for-each select="tr[td]">
					<xsl:apply-templates select="." mode="line"/>
					<xsl:value-of select="$newline"/>
				</xsl:for-each>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>
</xsl:stylesheet>
