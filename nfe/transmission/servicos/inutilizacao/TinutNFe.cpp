/*
 * Builds the unsigned inutNFe text by concatenation. The identifier and the element values are
 * derived from the same fields, and ID is stored for the signer and file names.
 */
#include "nfe/transmission/servicos/inutilizacao/TinutNFe.h"

#include "nfe/model/util/DigitosDFe.h"
#include "nfe/model/xml/TNFeXmlWriter.h"

namespace {

QString zeros(int valor, int digitos)
{
    return QString::number(valor).rightJustified(digitos, u'0');
}

QString escapar(QString texto)
{
    // The ampersand is replaced first; done later, it would turn the "&lt;" just produced into
    // "&amp;lt;".
    return texto.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'>', QStringLiteral("&gt;"));
}

QString elemento(const QString& nome, const QString& texto)
{
    return u'<' + nome + u'>' + texto + QStringLiteral("</") + nome + u'>';
}

constexpr int CodigoMatoGrosso = 51;

} // namespace

bool TinutNFe::EmitentePorCPF() const
{
    return cUF == CodigoMatoGrosso && DigitosDFe::SomenteDigitos(CNPJ).size() == 11;
}

QString TinutNFe::GerarXML()
{
    const QString documento = DigitosDFe::SomenteDigitos(CNPJ);
    const bool porCPF = EmitentePorCPF();
    const QString documentoId = porCPF ? QStringLiteral("000") + documento : documento;
    // Example: cUF 35, ano 2024, a 14-digit CNPJ, modelo 55, serie 1, range 10 to 20 gives "ID" +
    // "35" + "24" + CNPJ + "55" + "001" + "000000010" + "000000020", 41 digits. A CPF becomes
    // "000" plus its 11 digits, also 14.
    ID = QStringLiteral("ID") + zeros(cUF, 2) + zeros(ano, 4).right(2) + documentoId.rightJustified(14, u'0')
         + zeros(modelo, 2) + zeros(serie, 3) + zeros(nNFIni, 9) + zeros(nNFFin, 9);
    // 2024 becomes 24 and 24 stays 24, so both spellings write "24".
    const int anoMensagem = ano > 2000 ? ano - 2000 : ano;

    XML = QStringLiteral("<inutNFe xmlns=\"") + QString::fromUtf16(NAMESPACE_NFE) + QStringLiteral("\" versao=\"")
          + Versao + QStringLiteral("\"><infInut Id=\"") + ID + QStringLiteral("\">")
          + elemento(QStringLiteral("tpAmb"), TpAmbToStr(tpAmb)) + elemento(QStringLiteral("xServ"), QStringLiteral("INUTILIZAR"))
          + elemento(QStringLiteral("cUF"), QString::number(cUF)) + elemento(QStringLiteral("ano"), zeros(anoMensagem, 2))
          + elemento(porCPF ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), documento)
          + elemento(QStringLiteral("mod"), QString::number(modelo)) + elemento(QStringLiteral("serie"), QString::number(serie))
          + elemento(QStringLiteral("nNFIni"), QString::number(nNFIni))
          + elemento(QStringLiteral("nNFFin"), QString::number(nNFFin))
          + elemento(QStringLiteral("xJust"), escapar(xJust)) + QStringLiteral("</infInut></inutNFe>");
    return XML;
}

QString TinutNFe::ObterNomeArquivo() const
{
    return DigitosDFe::SomenteDigitos(ID) + QStringLiteral("-ped-inu.xml");
}
