<?xml version="1.0"?>
<!-- A Bernese coordinate record as one table: its plain values, then one row
     per station under the station header of the "bern" pattern. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
	xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<xsl:template match="Brevic" mode="bern">
		<xsl:variable name="model" select="$pats/patterns/pattern[@Key = 'bern']/model"/>
		<xsl:variable name="plain" select="$model/template[@name = 'Brevic']/table"/>
		<xsl:variable name="stations" select="$model/template[not(@name)]/table"/>
		<xsl:variable name="heads" select="$stations/tr[th][1]/th"/>
		<table>
			<xsl:copy-of select="$plain/@*"/>
			<xsl:attribute name="Type">bern</xsl:attribute>
			<xsl:copy-of select="@Id|@Key"/>
			<xsl:for-each select="Value">
				<tr>
					<td><xsl:value-of select="@Key"/></td>
					<td colspan="5"><xsl:copy-of select="@dt:dt"/><xsl:value-of select="."/></td>
				</tr>
			</xsl:for-each>
			<xsl:copy-of select="$stations/tr[th][1]"/>
			<xsl:for-each select="Brevic">
				<xsl:variable name="station" select="."/>
				<tr>
					<xsl:copy-of select="$stations/tr[td][1]/@*"/>
					<xsl:for-each select="$heads">
						<xsl:variable name="head" select="string(.)"/>
						<td>
							<xsl:choose>
								<xsl:when test="$head = 'Station'"><xsl:value-of select="$station/@Key"/></xsl:when>
								<xsl:otherwise>
									<xsl:copy-of select="$station/Value[@Key = $head]/@dt:dt"/>
									<xsl:value-of select="$station/Value[@Key = $head]"/>
								</xsl:otherwise>
							</xsl:choose>
						</td>
					</xsl:for-each>
				</tr>
			</xsl:for-each>
		</table>
	</xsl:template>
</xsl:stylesheet>
