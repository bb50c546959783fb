<?xml version="1.0"?>
<!-- Shared parameters, constants and type lookups of the data layer's stylesheets. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
	xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<xsl:param name="pats" select="document('pattern.xml')"/>
	<xsl:param name="dafs" select="document('dataformats.xml')"/>
	<xsl:variable name="id_carriers_xml" select="string($pats/patterns/Constants/id_carriers_xml)"/>
	<xsl:variable name="id_carriers_htm" select="string($pats/patterns/Constants/id_carriers_htm)"/>
	<xsl:variable name="id_carriers" select="concat($id_carriers_xml, $id_carriers_htm)"/>
	<xsl:variable name="internal_attributes" select="string($pats/patterns/Constants/internal_attributes)"/>

	<xsl:template name="genotype">
		<xsl:param name="defType"/>
		<xsl:choose>
			<xsl:when test="@Type"><xsl:value-of select="@Type"/></xsl:when>
			<xsl:otherwise><xsl:value-of select="$defType"/></xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<xsl:template name="phenotype">
		<xsl:param name="defType"/>
		<xsl:choose>
			<xsl:when test="@Type">
				<xsl:variable name="g" select="string(@Type)"/>
				<xsl:variable name="format" select="$dafs/DataFormats/DataFormat[@Key = $g]"/>
				<xsl:choose>
					<xsl:when test="$format/@Type"><xsl:value-of select="$format/@Type"/></xsl:when>
					<xsl:when test="$pats/patterns/pattern[@Key = $g]"><xsl:value-of select="$g"/></xsl:when>
					<xsl:otherwise><xsl:value-of select="$defType"/></xsl:otherwise>
				</xsl:choose>
			</xsl:when>
			<xsl:otherwise><xsl:value-of select="$defType"/></xsl:otherwise>
		</xsl:choose>
	</xsl:template>
</xsl:stylesheet>
