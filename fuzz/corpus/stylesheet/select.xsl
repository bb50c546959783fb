<?xml version="1.0"?>
<!-- Picks carriers by their Id, gives carriers an Id, or lists them. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
	xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<xsl:include href="pattern.xsl"/>
	<xsl:output method="xml" omit-xml-declaration="yes"/>
	<xsl:param name="id" select="''"/>
	<xsl:key name="index_id" match="table|DIV|Brevic|Brevics" use="@Id"/>
	<xsl:variable name="tab" select="string($pats/patterns/Separators/Separator[@Key = 'tab'])"/>
	<xsl:variable name="newline" select="string($pats/patterns/Separators/Separator[@Key = 'newline'])"/>

	<xsl:template match="/">
		<xsl:choose>
			<xsl:when test="string($id) = '1'"><xsl:apply-templates select="node()" mode="identify"/></xsl:when>
			<xsl:when test="string($id) = '2'">
				<xsl:for-each select="//table|//DIV|//Brevic|//Brevics">
					<xsl:value-of select="concat(name(), $tab, @Key, $tab, @Id, $tab, @Type, $newline)"/>
				</xsl:for-each>
			</xsl:when>
			<xsl:when test="string($id) != ''"><xsl:copy-of select="key('index_id', $id)"/></xsl:when>
			<xsl:otherwise><xsl:copy-of select="node()"/></xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<xsl:template match="table|DIV|Brevic|Brevics" mode="identify">
		<xsl:copy>
			<xsl:copy-of select="@*"/>
			<xsl:if test="not(@Id)"><xsl:attribute name="Id"><xsl:value-of select="generate-id()"/></xsl:attribute></xsl:if>
			<xsl:apply-templates select="node()" mode="identify"/>
		</xsl:copy>
	</xsl:template>

	<xsl:template match="node()" mode="identify">
		<xsl:copy>
			<xsl:copy-of select="@*"/>
			<xsl:apply-templates select="node()" mode="identify"/>
		</xsl:copy>
	</xsl:template>
</xsl:stylesheet>
