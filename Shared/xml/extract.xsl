<?xml version="1.0"?>
<!-- Text extracts of a document: the first element's name, Id, Type or Key,
     or the header, the body or single rows of its tables as tab-separated
     lines. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
	xmlns:dt="urn:schemas-microsoft-com:datatypes">
	<xsl:include href="pattern.xsl"/>
	<xsl:output method="text"/>
	<xsl:param name="command" select="'info'"/>
	<xsl:param name="tableItem" select="''"/>
	<xsl:param name="tableItemRow" select="1"/>
	<xsl:param name="tableCol" select="''"/>
	<xsl:key name="index_item" match="tr" use="@item"/>
	<xsl:variable name="tab" select="string($pats/patterns/Separators/Separator[@Key = 'tab'])"/>
	<xsl:variable name="newline" select="string($pats/patterns/Separators/Separator[@Key = 'newline'])"/>
	<xsl:variable name="ref" select="string($pats/patterns/Prefixes/Prefix[@Key = 'ref'])"/>

	<xsl:template match="/">
		<xsl:for-each select="*[1]">
			<xsl:choose>
				<xsl:when test="$command = 'info'">
					<xsl:choose>
						<xsl:when test="string($tableItem) = '0'"><xsl:value-of select="name()"/></xsl:when>
						<xsl:when test="string($tableItem) = '1'"><xsl:value-of select="@Id"/></xsl:when>
						<xsl:when test="string($tableItem) = '2'"><xsl:value-of select="@Type"/></xsl:when>
						<xsl:when test="string($tableItem) = '3'"><xsl:value-of select="@Key"/></xsl:when>
					</xsl:choose>
				</xsl:when>
				<xsl:when test="self::DIV or self::table">
					<xsl:variable name="type">
						<xsl:call-template name="genotype"><xsl:with-param name="defType" select="'default'"/></xsl:call-template>
					</xsl:variable>
					<xsl:apply-templates select="self::table|table" mode="table">
						<xsl:with-param name="type" select="string($type)"/>
					</xsl:apply-templates>
				</xsl:when>
			</xsl:choose>
		</xsl:for-each>
	</xsl:template>

	<xsl:template match="table" mode="table">
		<xsl:param name="type"/>
		<xsl:choose>
			<xsl:when test="number($tableItem) &gt; 0 and tr[@item]">
				<xsl:variable name="table" select="generate-id()"/>
				<xsl:for-each select="key('index_item', $tableItem)[generate-id(..) = $table][number($tableItemRow)]">
					<xsl:for-each select="td"><xsl:if test="position() &gt; 1"><xsl:value-of select="$tab"/></xsl:if><xsl:value-of select="@Key"/></xsl:for-each>
					<xsl:value-of select="$newline"/>
					<xsl:apply-templates select="." mode="line"/>
				</xsl:for-each>
			</xsl:when>
			<xsl:when test="number($tableItem) &gt; 0">
				<xsl:apply-templates select="tr[td][number($tableItem)]" mode="line"/>
			</xsl:when>
			<xsl:when test="$command = 'head' or string($tableItem) = '0'">
				<xsl:apply-templates select="tr[th][1]" mode="line"/>
			</xsl:when>
			<xsl:when test="$command = 'body' or $tableItem = 'body'">
				<xsl:for-each select="tr[td][not(@Status = 'deleted')]">
					<xsl:choose>
						<xsl:when test="@item">
							<xsl:if test="not(preceding-sibling::tr[@item = current()/@item])">
								<xsl:value-of select="concat(@item, $tab, count(../tr[@item = current()/@item]), $tab)"/>
								<xsl:apply-templates select="." mode="line"/>
								<xsl:value-of select="$newline"/>
							</xsl:if>
						</xsl:when>
						<xsl:otherwise>
							<xsl:value-of select="concat(position(), $tab, 1, $tab)"/>
							<xsl:apply-templates select="." mode="line"/>
							<xsl:value-of select="$newline"/>
						</xsl:otherwise>
					</xsl:choose>
				</xsl:for-each>
			</xsl:when>
			<xsl:otherwise>
				<xsl:for-each select="tr[td]">
					<xsl:apply-templates select="." mode="line"/>
					<xsl:value-of select="$newline"/>
				</xsl:for-each>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>

	<!-- The cells of a row, tab-separated; a carrier shows its Id. -->
	<xsl:template match="tr" mode="line">
		<xsl:for-each select="td|th">
			<xsl:if test="string($tableCol) = '' or position() = number($tableCol)">
				<xsl:if test="position() &gt; 1 and string($tableCol) = ''"><xsl:value-of select="$tab"/></xsl:if>
				<xsl:if test="position() = 1 and following-sibling::*[1]/*[contains($id_carriers, concat(name(), ','))]">
					<xsl:value-of select="$ref"/>
				</xsl:if>
				<xsl:variable name="carrier" select="*[contains($id_carriers, concat(name(), ','))][1]"/>
				<xsl:choose>
					<xsl:when test="$carrier"><xsl:value-of select="$carrier/@Id"/></xsl:when>
					<xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
				</xsl:choose>
			</xsl:if>
		</xsl:for-each>
	</xsl:template>
</xsl:stylesheet>
