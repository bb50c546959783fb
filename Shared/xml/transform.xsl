<?xml version="1.0"?>
<!-- Converts between the record form (Brevics, Brevic, Value) and the table
     form (DIV, table, tr). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
	xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<xsl:include href="pattern.xsl"/>
	<xsl:output method="html"/>
	<xsl:param name="depth" select="0"/>
	<xsl:param name="id" select="''"/>
	<xsl:param name="hiddenValues" select="0"/>
	<xsl:variable name="hidden" select="string($pats/patterns/Prefixes/Prefix[@Key = 'hidden'])"/>

	<xsl:template match="/">
		<xsl:choose>
			<xsl:when test="string($id) != ''"><xsl:apply-templates select="*" mode="seek"/></xsl:when>
			<xsl:when test="contains($id_carriers, concat(name(*[1]), ','))">
				<xsl:apply-templates select="*[1]" mode="transform"/>
			</xsl:when>
			<xsl:otherwise><xsl:apply-templates select="//DIV[not(ancestor::DIV)]" mode="transform"/></xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<xsl:template match="*" mode="seek">
		<xsl:choose>
			<xsl:when test="@Id = $id"><xsl:apply-templates select="." mode="transform_type"/></xsl:when>
			<xsl:otherwise>
				<xsl:copy>
					<xsl:copy-of select="@*"/>
					<xsl:copy-of select="text()[1]"/>
					<xsl:apply-templates select="*" mode="seek"/>
				</xsl:copy>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<xsl:template match="*" mode="transform">
		<xsl:variable name="own">
			<xsl:choose>
				<xsl:when test="$depth = -2 and contains($id_carriers_xml, concat(name(), ','))">-1</xsl:when>
				<xsl:when test="$depth = 2 and contains($id_carriers_htm, concat(name(), ','))">-1</xsl:when>
				<xsl:when test="$depth = -2 or $depth = 2">1</xsl:when>
				<xsl:otherwise><xsl:value-of select="$depth"/></xsl:otherwise>
			</xsl:choose>
		</xsl:variable>
		<xsl:choose>
			<xsl:when test="$own = -1 or ($own = 1 and (self::tr or self::th or self::td))">
				<xsl:copy>
					<xsl:copy-of select="@*"/>
					<xsl:copy-of select="text()[1]"/>
					<xsl:apply-templates select="*" mode="transform"/>
				</xsl:copy>
			</xsl:when>
			<xsl:otherwise><xsl:apply-templates select="." mode="transform_type"/></xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<!-- A carrier met inside a converted element. -->
	<xsl:template name="nested">
		<xsl:choose>
			<xsl:when test="$depth = 1"><xsl:copy-of select="."/></xsl:when>
			<xsl:otherwise><xsl:apply-templates select="." mode="transform"/></xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<xsl:template match="*" mode="transform_type">
		<xsl:variable name="genotype">
			<xsl:call-template name="genotype"><xsl:with-param name="defType" select="'default'"/></xsl:call-template>
		</xsl:variable>
		<xsl:variable name="phenotype">
			<xsl:call-template name="phenotype"><xsl:with-param name="defType" select="'default'"/></xsl:call-template>
		</xsl:variable>
		<xsl:choose>
			<xsl:when test="$phenotype = 'bern' and not(self::table)"><xsl:apply-templates select="." mode="bern"/></xsl:when>
			<xsl:when test="$phenotype = 'dxf' and not(self::table)"><xsl:apply-templates select="." mode="dxf"/></xsl:when>
			<xsl:when test="$phenotype = 'Rect'"><xsl:apply-templates select="." mode="Rect"/></xsl:when>
			<xsl:otherwise>
				<xsl:apply-templates select="." mode="default">
					<xsl:with-param name="genotype" select="string($genotype)"/>
					<xsl:with-param name="phenotype" select="string($phenotype)"/>
				</xsl:apply-templates>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<xsl:template name="carrier_attributes">
		<xsl:param name="genotype"/>
		<xsl:if test="$genotype != 'default'">
			<xsl:attribute name="Type"><xsl:value-of select="$genotype"/></xsl:attribute>
		</xsl:if>
		<xsl:copy-of select="@Id|@Key"/>
	</xsl:template>

	<xsl:template match="Brevics" mode="default">
		<xsl:param name="genotype"/>
		<xsl:param name="phenotype"/>
		<DIV>
			<xsl:copy-of select="($pats/patterns/pattern[@Key = 'default']/model/template[@name = 'Brevics']
				| $pats/patterns/pattern[@Key = $phenotype]/model/template[@name = 'Brevics'])[last()]/DIV/@*"/>
			<xsl:call-template name="carrier_attributes"><xsl:with-param name="genotype" select="$genotype"/></xsl:call-template>
			<xsl:for-each select="Brevic|Brevics"><xsl:call-template name="nested"/></xsl:for-each>
		</DIV>
	</xsl:template>

	<xsl:template match="Brevic" mode="default">
		<xsl:param name="genotype"/>
		<xsl:param name="phenotype"/>
		<xsl:variable name="model" select="($pats/patterns/pattern[@Key = 'default']/model/template[@name = 'Brevic']
			| $pats/patterns/pattern[@Key = $phenotype]/model/template[@name = 'Brevic'])[last()]/table"/>
		<xsl:variable name="heads" select="$model/tr[th][1]/th"/>
		<xsl:variable name="cells" select="$model/tr[td][1]"/>
		<table>
			<xsl:copy-of select="$model/@*"/>
			<xsl:call-template name="carrier_attributes"><xsl:with-param name="genotype" select="$genotype"/></xsl:call-template>
			<xsl:copy-of select="$model/tr[th][1]"/>
			<xsl:for-each select="*[not($hiddenValues != 0 and starts-with(@Key, $hidden))]">
				<xsl:variable name="field" select="."/>
				<tr>
					<xsl:copy-of select="$cells/@*"/>
					<xsl:for-each select="$cells/td">
						<xsl:variable name="position" select="position()"/>
						<xsl:variable name="head" select="string($heads[$position])"/>
						<td>
							<xsl:copy-of select="@*[not(contains($internal_attributes, concat(name(), ',')))]"/>
							<xsl:choose>
								<xsl:when test="$head = 'Key'"><xsl:value-of select="$field/@Key"/></xsl:when>
								<xsl:when test="$head = 'Value' and $field/self::Value">
									<xsl:copy-of select="$field/@dt:dt"/>
									<xsl:attribute name="align">
										<xsl:choose>
											<xsl:when test="$field/@dt:dt = 'string' or starts-with($field/@dt:dt, 'date')">left</xsl:when>
											<xsl:otherwise>right</xsl:otherwise>
										</xsl:choose>
									</xsl:attribute>
									<xsl:call-template name="format">
										<xsl:with-param name="value" select="string($field)"/>
										<xsl:with-param name="format" select="string($field/@Format)"/>
									</xsl:call-template>
								</xsl:when>
								<xsl:when test="$head = 'Value'">
									<xsl:for-each select="$field"><xsl:call-template name="nested"/></xsl:for-each>
								</xsl:when>
							</xsl:choose>
						</td>
					</xsl:for-each>
				</tr>
			</xsl:for-each>
		</table>
	</xsl:template>

	<xsl:template match="DIV" mode="default">
		<xsl:param name="genotype"/>
		<Brevics>
			<xsl:call-template name="carrier_attributes"><xsl:with-param name="genotype" select="$genotype"/></xsl:call-template>
			<xsl:for-each select="table"><xsl:call-template name="nested"/></xsl:for-each>
		</Brevics>
	</xsl:template>

	<xsl:template match="table" mode="default">
		<xsl:param name="genotype"/>
		<xsl:param name="phenotype"/>
		<xsl:choose>
			<xsl:when test="$phenotype = 'dxf'">
				<Brevics>
					<xsl:call-template name="carrier_attributes"><xsl:with-param name="genotype" select="$genotype"/></xsl:call-template>
					<xsl:apply-templates select="." mode="dxf_entities"/>
				</Brevics>
			</xsl:when>
			<xsl:otherwise>
				<Brevic>
					<xsl:call-template name="carrier_attributes"><xsl:with-param name="genotype" select="$genotype"/></xsl:call-template>
					<xsl:for-each select="tr[not(@Status = 'deleted')][count(td) &gt;= 2]">
						<xsl:variable name="key" select="string(td[1])"/>
						<xsl:for-each select="td[2]">
							<xsl:choose>
								<xsl:when test="*"><xsl:for-each select="*"><xsl:call-template name="nested"/></xsl:for-each></xsl:when>
								<xsl:otherwise>
									<Value Key="{$key}"><xsl:copy-of select="@dt:dt"/><xsl:value-of select="."/></Value>
								</xsl:otherwise>
							</xsl:choose>
						</xsl:for-each>
					</xsl:for-each>
				</Brevic>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<xsl:template match="*" mode="default">
		<xsl:copy>
			<xsl:copy-of select="@*[not(contains($internal_attributes, concat(name(), ',')))]"/>
			<xsl:copy-of select="text()[1]"/>
			<xsl:for-each select="*"><xsl:call-template name="nested"/></xsl:for-each>
		</xsl:copy>
	</xsl:template>

	<!-- The value in the number format named by `format`; unchanged when the
	     pattern document has no such format. -->
	<xsl:template name="format">
		<xsl:param name="value"/>
		<xsl:param name="format"/>
		<xsl:variable name="picture" select="$pats/patterns/Formats/Format[@Key = $format]"/>
		<xsl:choose>
			<xsl:when test="not($picture)"><xsl:value-of select="$value"/></xsl:when>
			<xsl:otherwise>
				<xsl:variable name="number" select="translate(normalize-space($value), 'e', 'E')"/>
				<xsl:variable name="mantissa">
					<xsl:choose>
						<xsl:when test="contains($number, 'E')"><xsl:value-of select="substring-before($number, 'E')"/></xsl:when>
						<xsl:otherwise><xsl:value-of select="$number"/></xsl:otherwise>
					</xsl:choose>
				</xsl:variable>
				<xsl:variable name="exponent" select="translate(substring-after($number, 'E'), '+', '')"/>
				<xsl:variable name="plain">
					<xsl:call-template name="shift_point">
						<xsl:with-param name="integer" select="substring-before(concat($mantissa, '.'), '.')"/>
						<xsl:with-param name="fraction">
							<xsl:choose>
								<xsl:when test="contains($mantissa, '.')"><xsl:value-of select="substring-after($mantissa, '.')"/></xsl:when>
								<xsl:otherwise>0</xsl:otherwise>
							</xsl:choose>
						</xsl:with-param>
						<xsl:with-param name="exponent">
							<xsl:choose>
								<xsl:when test="$exponent = ''">0</xsl:when>
								<xsl:otherwise><xsl:value-of select="number($exponent)"/></xsl:otherwise>
							</xsl:choose>
						</xsl:with-param>
					</xsl:call-template>
				</xsl:variable>
				<xsl:value-of select="format-number(number($plain), string($picture))"/>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<!-- Moves the decimal point by the exponent: XPath numbers have none. -->
	<xsl:template name="shift_point">
		<xsl:param name="integer"/>
		<xsl:param name="fraction"/>
		<xsl:param name="exponent"/>
		<xsl:choose>
			<xsl:when test="$exponent &gt; 0">
				<xsl:call-template name="shift_point">
					<xsl:with-param name="integer" select="concat($integer, substring(concat($fraction, '0'), 1, 1))"/>
					<xsl:with-param name="fraction" select="substring($fraction, 2)"/>
					<xsl:with-param name="exponent" select="$exponent - 1"/>
				</xsl:call-template>
			</xsl:when>
			<xsl:when test="$exponent &lt; 0">
				<xsl:variable name="last" select="substring($integer, string-length($integer))"/>
				<xsl:choose>
					<xsl:when test="$integer = '' or $last = '+'">
						<xsl:call-template name="shift_point">
							<xsl:with-param name="integer" select="'0'"/>
							<xsl:with-param name="fraction" select="concat('0', $fraction)"/>
							<xsl:with-param name="exponent" select="$exponent + 1"/>
						</xsl:call-template>
					</xsl:when>
					<xsl:when test="$last = '-'">
						<xsl:call-template name="shift_point">
							<xsl:with-param name="integer" select="concat($integer, '0')"/>
							<xsl:with-param name="fraction" select="concat('0', $fraction)"/>
							<xsl:with-param name="exponent" select="$exponent + 1"/>
						</xsl:call-template>
					</xsl:when>
					<xsl:otherwise>
						<xsl:call-template name="shift_point">
							<xsl:with-param name="integer" select="substring($integer, 1, string-length($integer) - 1)"/>
							<xsl:with-param name="fraction" select="concat($last, $fraction)"/>
							<xsl:with-param name="exponent" select="$exponent + 1"/>
						</xsl:call-template>
					</xsl:otherwise>
				</xsl:choose>
			</xsl:when>
			<xsl:otherwise>
				<xsl:variable name="joined" select="concat($integer, '.', $fraction)"/>
				<xsl:choose>
					<xsl:when test="starts-with($joined, '+')"><xsl:value-of select="substring($joined, 2)"/></xsl:when>
					<xsl:otherwise><xsl:value-of select="$joined"/></xsl:otherwise>
				</xsl:choose>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<xsl:include href="transform_dxf.xsl"/>
	<xsl:include href="transform_bern.xsl"/>
	<xsl:include href="transform_rect.xsl"/>
</xsl:stylesheet>
