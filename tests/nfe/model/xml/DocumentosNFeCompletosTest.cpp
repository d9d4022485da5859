// Complete NF-e and NFC-e documents of every builder: saved for inspection, equal to their
// golden text and alert list, valid against the official schema of their layout.

#include <gtest/gtest.h>

#include "nfe/model/xml/TNFeXmlWriter.h"
#include "tests/support/ArquivosTeste.h"
#include "tests/support/DocumentosNFeTeste.h"
#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/QtPrinters.h"

namespace {

struct TDocumentoGerado
{
    QByteArray xml;
    QStringList alertas;
    QString nomeArquivo;
    double versao = 0;
};

TDocumentoGerado Gerar(const TDocumentoNFeTeste& documento)
{
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe;
    documento.Preencher(nfe);
    PreencherAssinaturaFicticia(nfe);
    TNFeXmlWriter writer(nfe);
    writer.IdCSRT = documento.IdCSRT;
    writer.CSRT = documento.CSRT;
    writer.GerarXml();
    return {writer.Document().Xml(), writer.ListaDeAlertas, writer.ObterNomeArquivo(), nfe.infNFe.Versao};
}

QByteArray TextoAlertas(const QStringList& alertas)
{
    QByteArray texto;
    for (const QString& alerta : alertas)
        texto += alerta.toUtf8() + '\n';
    return texto;
}

class DocumentoCompleto : public ::testing::TestWithParam<TDocumentoNFeTeste>
{
};

TEST_P(DocumentoCompleto, IgualAoGoldenEGravado)
{
    const TDocumentoNFeTeste& documento = GetParam();
    const TDocumentoGerado gerado = Gerar(documento);
    GravarNFeTeste(documento.Nome, gerado.nomeArquivo, gerado.xml, gerado.versao);
    EXPECT_TRUE(ConfereGolden(QStringLiteral("nfe/%1.xml").arg(documento.Nome), gerado.xml));
    EXPECT_TRUE(ConfereGolden(QStringLiteral("nfe/%1.alertas.txt").arg(documento.Nome), TextoAlertas(gerado.alertas)));
}

TEST_P(DocumentoCompleto, ValidoNoEsquemaDoLeiaute)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const TDocumentoGerado gerado = Gerar(GetParam());
    const QString esquema = gerado.versao >= 4 ? QStringLiteral("nfe_v4.00.xsd") : QStringLiteral("nfe_v3.10.xsd");
    const TResultadoEsquema resultado = ValidarEsquemaNFe(gerado.xml, esquema);
    EXPECT_TRUE(resultado.Valido) << resultado.Mensagens.join(QLatin1Char('\n')).toStdString();
}

TEST_P(DocumentoCompleto, GerarDuasVezesDaOMesmoTexto)
{
    TAmbienteDocumentosNFeTeste ambiente;
    TNFe nfe;
    GetParam().Preencher(nfe);
    TNFeXmlWriter writer(nfe);
    writer.GerarXml();
    const QByteArray primeiro = writer.Document().Xml();
    const QStringList alertas = writer.ListaDeAlertas;
    writer.GerarXml();
    EXPECT_EQ(writer.Document().Xml(), primeiro);
    EXPECT_EQ(writer.ListaDeAlertas, alertas);
}

INSTANTIATE_TEST_SUITE_P(Construtores, DocumentoCompleto, ::testing::ValuesIn(DocumentosNFeTeste()),
                         [](const ::testing::TestParamInfo<TDocumentoNFeTeste>& parametro) {
                             QString nome = parametro.param.Nome;
                             return nome.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
                         });

TEST(DocumentosSimples, NaoGeramAlertas)
{
    for (const TDocumentoNFeTeste& documento : DocumentosNFeTeste()) {
        if (documento.Nome.endsWith(u"-simples")) {
            EXPECT_EQ(Gerar(documento).alertas, QStringList()) << documento.Nome.toStdString();
        }
    }
}

} // namespace
