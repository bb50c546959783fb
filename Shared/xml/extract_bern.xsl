<?xml version="1.0"?>
<!-- Heads and bodies of Bernese tables: the head is the station header, the
     body one line per station row. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
	xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<xsl:template match="table" mode="bern">
		<xsl:variable name="header" select="tr[th][1]"/>
		<xsl:variable name="stations" select="$header/following-sibling::tr[td][not(@Status = 'deleted')]"/>
		<xsl:choose>
			<xsl:when test="$command = 'head' or string($tableItem) = '0'">
				<xsl:apply-templates select="$header" mode="line"/>
			</xsl:when>
			<xsl:when test="$command = 'body' or $tableItem = 'body'">
				<xsl:for-each select="$stations">
					<xsl:value-of select="concat(position(), $tab, 1, $tab)"/>
					<xsl:apply-templates select="." mode="line"/>
					<xsl:value-of select="$newline"/>
				</xsl:for-each>
			</xsl:when>
			<xsl:when test="number($tableItem) &gt; 0">
				<xsl:apply-templates select="$stations[number($tableItem)]" mode="line"/>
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
