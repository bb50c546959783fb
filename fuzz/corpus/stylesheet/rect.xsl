<?xml version="1.0"?>
<!-- Rectangle records as one-row tables of the "Rect" pattern, and back. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
	xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<xsl:template match="Brevic" mode="Rect">
		<xsl:variable name="rect" select="."/>
		<xsl:variable name="kind">
			<xsl:choose>
				<xsl:when test="*[@Type = 'Size']">Point+Size</xsl:when>
				<xsl:otherwise>Point-Point</xsl:otherwise>
			</xsl:choose>
		</xsl:variable>
		<xsl:variable name="model" select="$pats/patterns/pattern[@Key = 'Rect']/model/template[@type = $kind]/table"/>
		<xsl:variable name="heads" select="$model/tr[th][1]/th"/>
		<table>
			<xsl:copy-of select="$model/@*"/>
			<xsl:attribute name="Type">Rect</xsl:attribute>
			<xsl:copy-of select="@Id|@Key"/>
			<xsl:copy-of select="$model/tr[th][1]"/>
			<xsl:for-each select="$model/tr[td][1]">
				<tr>
					<xsl:copy-of select="@*"/>
					<xsl:for-each select="td">
						<xsl:variable name="position" select="position()"/>
						<xsl:variable name="head" select="string($heads[$position])"/>
						<xsl:variable name="member">
							<xsl:choose>
								<xsl:when test="$head = 'right' or $head = 'bottom'">bottom_right</xsl:when>
								<xsl:when test="$head = 'width' or $head = 'height'">size</xsl:when>
								<xsl:otherwise>top_left</xsl:otherwise>
							</xsl:choose>
						</xsl:variable>
						<xsl:variable name="axis">
							<xsl:choose>
								<xsl:when test="$head = 'left' or $head = 'right'">X</xsl:when>
								<xsl:when test="$head = 'top' or $head = 'bottom'">Y</xsl:when>
								<xsl:otherwise><xsl:value-of select="$head"/></xsl:otherwise>
							</xsl:choose>
						</xsl:variable>
						<td>
							<xsl:copy-of select="@*[not(contains($internal_attributes, concat(name(), ',')))]"/>
							<xsl:choose>
								<xsl:when test="$head = 'Key'"><xsl:value-of select="$rect/@Key"/></xsl:when>
								<xsl:otherwise>
									<xsl:call-template name="format">
										<xsl:with-param name="value" select="string(number($rect/*[@Key = $member]/Value[@Key = $axis]))"/>
										<xsl:with-param name="format" select="string(@Format)"/>
									</xsl:call-template>
								</xsl:otherwise>
							</xsl:choose>
						</td>
					</xsl:for-each>
				</tr>
			</xsl:for-each>
		</table>
	</xsl:template>

	<xsl:template match="table" mode="Rect">
		<xsl:variable name="heads" select="tr[th][1]/th"/>
		<xsl:for-each select="tr[td][not(@Status = 'deleted')]">
			<xsl:variable name="key" select="string(td[count($heads[. = 'Key']/preceding-sibling::th) + 1])"/>
			<Brevic Type="Rect">
				<xsl:if test="$key != ''"><xsl:attribute name="Key"><xsl:value-of select="$key"/></xsl:attribute></xsl:if>
				<xsl:choose>
					<xsl:when test="$heads[. = 'top']">
						<xsl:call-template name="rect_member">
							<xsl:with-param name="key" select="'top_left'"/><xsl:with-param name="type" select="'Point'"/>
							<xsl:with-param name="heads" select="$heads"/>
							<xsl:with-param name="first" select="'left'"/><xsl:with-param name="second" select="'top'"/>
							<xsl:with-param name="firstKey" select="'X'"/><xsl:with-param name="secondKey" select="'Y'"/>
						</xsl:call-template>
						<xsl:call-template name="rect_member">
							<xsl:with-param name="key" select="'bottom_right'"/><xsl:with-param name="type" select="'Point'"/>
							<xsl:with-param name="heads" select="$heads"/>
							<xsl:with-param name="first" select="'right'"/><xsl:with-param name="second" select="'bottom'"/>
							<xsl:with-param name="firstKey" select="'X'"/><xsl:with-param name="secondKey" select="'Y'"/>
						</xsl:call-template>
					</xsl:when>
					<xsl:when test="$heads[. = 'width']">
						<xsl:call-template name="rect_member">
							<xsl:with-param name="key" select="'top_left'"/><xsl:with-param name="type" select="'Point'"/>
							<xsl:with-param name="heads" select="$heads"/>
							<xsl:with-param name="first" select="'X'"/><xsl:with-param name="second" select="'Y'"/>
							<xsl:with-param name="firstKey" select="'X'"/><xsl:with-param name="secondKey" select="'Y'"/>
						</xsl:call-template>
						<xsl:call-template name="rect_member">
							<xsl:with-param name="key" select="'size'"/><xsl:with-param name="type" select="'Size'"/>
							<xsl:with-param name="heads" select="$heads"/>
							<xsl:with-param name="first" select="'width'"/><xsl:with-param name="second" select="'height'"/>
							<xsl:with-param name="firstKey" select="'width'"/><xsl:with-param name="secondKey" select="'height'"/>
						</xsl:call-template>
					</xsl:when>
				</xsl:choose>
			</Brevic>
		</xsl:for-each>
	</xsl:template>

	<!-- One corner or the size, from the cells under the headers `first` and `second`. -->
	<xsl:template name="rect_member">
		<xsl:param name="key"/>
		<xsl:param name="type"/>
		<xsl:param name="heads"/>
		<xsl:param name="first"/>
		<xsl:param name="second"/>
		<xsl:param name="firstKey"/>
		<xsl:param name="secondKey"/>
		<Brevic Key="{$key}" Type="{$type}">
			<Value Key="{$firstKey}" dt:dt="i4"><xsl:value-of select="normalize-space(td[count($heads[. = $first]/preceding-sibling::th) + 1])"/></Value>
			<Value Key="{$secondKey}" dt:dt="i4"><xsl:value-of select="normalize-space(td[count($heads[. = $second]/preceding-sibling::th) + 1])"/></Value>
		</Brevic>
	</xsl:template>
</xsl:stylesheet>
