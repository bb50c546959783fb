<?xml version="1.0"?>
<!-- A collection of DXF entities as one table laid out by the "dxf" pattern,
     and back. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
	xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<xsl:template match="Brevics" mode="dxf">
		<xsl:variable name="pattern" select="$pats/patterns/pattern[@Key = 'dxf']"/>
		<xsl:variable name="columns" select="$pattern/table/header/col"/>
		<table>
			<xsl:copy-of select="$pattern/table/@*"/>
			<xsl:attribute name="Type">dxf</xsl:attribute>
			<xsl:copy-of select="@Id|@Key"/>
			<tr>
				<xsl:for-each select="$columns">
					<xsl:variable name="label" select="string(@label)"/>
					<th><xsl:value-of select="$pattern/groups/group[@Code = $label]"/></th>
				</xsl:for-each>
			</tr>
			<xsl:for-each select="Brevic">
				<xsl:variable name="entity" select="."/>
				<xsl:variable name="number" select="position()"/>
				<xsl:variable name="type" select="string(Value[@Key = '0'])"/>
				<xsl:for-each select="$pattern/table/item[@type = $type]/row">
					<xsl:variable name="row" select="."/>
					<tr item="{$number}">
						<xsl:copy-of select="@*[name() != 'No' and name() != 'usedCols']"/>
						<xsl:for-each select="$columns">
							<xsl:variable name="position" select="position()"/>
							<xsl:variable name="cell" select="$row/cell[$position]"/>
							<xsl:variable name="key" select="translate(@label, '#', $row/@No)"/>
							<td>
								<xsl:copy-of select="$cell/@*"/>
								<xsl:if test="not($cell/@align) and not($row/@align)"><xsl:attribute name="align">right</xsl:attribute></xsl:if>
								<xsl:choose>
									<xsl:when test="contains($row/@usedCols, $position)">
										<xsl:for-each select="$entity/Value[@Key = $key]">
											<xsl:copy-of select="@*"/>
											<xsl:call-template name="format">
												<xsl:with-param name="value" select="string(.)"/>
												<xsl:with-param name="format" select="string($columns[$position]/@Format)"/>
											</xsl:call-template>
										</xsl:for-each>
									</xsl:when>
									<xsl:when test="starts-with($cell, '@')"><xsl:value-of select="$entity/@*[name() = substring-after($cell, '@')]"/></xsl:when>
									<xsl:otherwise><xsl:value-of select="$cell"/></xsl:otherwise>
								</xsl:choose>
							</td>
						</xsl:for-each>
					</tr>
				</xsl:for-each>
			</xsl:for-each>
		</table>
	</xsl:template>

	<xsl:template match="table" mode="dxf_entities">
		<xsl:for-each select="tr[td][string(td[@Key = '0']) != '']">
			<Brevic>
				<xsl:for-each select="../tr[@item = current()/@item]/td[@Key]">
					<Value><xsl:copy-of select="@Key|@dt:dt"/><xsl:value-of select="."/></Value>
				</xsl:for-each>
			</Brevic>
		</xsl:for-each>
	</xsl:template>
</xsl:stylesheet>
