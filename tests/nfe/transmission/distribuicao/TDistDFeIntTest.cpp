// The distribution request: the interested party, the one query it asks and the NSU texts, each
// request checked against the official distDFeInt schema.

#include "nfe/transmission/distribuicao/TDistDFeInt.h"

#include <gtest/gtest.h>

#include "tests/support/EsquemaNFeTeste.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedClock.h"

namespace {

// Passed to the request as text and written unchanged into the root tag.
const QString NS = QStringLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
const QString CHAVE = QStringLiteral("41260111222333000181550010000012341123456780");

// Builds a request with version 1.01, an optional wrapping group, consChNFe and chNFe as the key
// query tags, and true for the flag that decides whether cUFAutor is written, as
// ChaveEscapadaESemUFQuandoNaoPedido shows.
TDistDFeInt requisicao(const QString& grupo = {})
{
    return TDistDFeInt(QStringLiteral("1.01"), NS, grupo, QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
}

struct CasoRequisicao
{
    const char* nome;
    int cUFAutor;
    QString CNPJCPF;
    QString ultNSU;
    QString NSU;
    QString Chave;
    QString conteudo; // between <tpAmb>2</tpAmb> and </distDFeInt>
    // Whether the written request should pass the distDFeInt schema.
    bool valido = true;
};

// Lets gtest print a case by its name instead of by its raw bytes.
void PrintTo(const CasoRequisicao& c, std::ostream* os)
{
    *os << c.nome;
}

class Requisicao : public ::testing::TestWithParam<CasoRequisicao>
{
};

// Every field comes from the case; the whole text must match exactly and then be checked against
// the schema.
TEST_P(Requisicao, EscreveUmaConsulta)
{
    ZAVO_EXIGIR_ESQUEMAS_NFE();
    const CasoRequisicao& c = GetParam();
    TDistDFeInt r = requisicao();
    // Homologation is written as tpAmb 2, the value the expected texts start with.
    r.tpAmb = TFisTipoAmbiente::taHomologacao;
    r.cUFAutor = c.cUFAutor;
    r.CNPJCPF = c.CNPJCPF;
    r.ultNSU = c.ultNSU;
    r.NSU = c.NSU;
    r.Chave = c.Chave;
    const QString xml = r.GerarXML();
    EXPECT_EQ(xml, QStringLiteral("<distDFeInt ") + NS + QStringLiteral(" versao=\"1.01\"><tpAmb>2</tpAmb>") + c.conteudo
                       + QStringLiteral("</distDFeInt>"));
    const TResultadoEsquema resultado = ValidarEsquemaNFe(xml.toUtf8(), QStringLiteral("distDFeInt_v1.01.xsd"));
    EXPECT_EQ(resultado.Valido, c.valido) << resultado.Mensagens.join(u'\n').toStdString();
}

// The interested-party tag expected whenever the CNPJ 11222333000181 is given, with or without
// punctuation.
const QString CNPJ = QStringLiteral("<CNPJ>11222333000181</CNPJ>");

// The query is chosen in order: NSU, then Chave (even when ultNSU is set), then ultNSU; NSU texts
// are trimmed and zero-padded to 15 digits, and anything that is not a number or has more than 15
// digits becomes zero; punctuation is dropped, 11 or fewer digits become a zero-padded CPF, 12 a
// zero-padded CNPJ; cUFAutor 0 is left out, and an empty party writes an empty CPF that fails the
// schema.
INSTANTIATE_TEST_SUITE_P(
    Casos, Requisicao,
    ::testing::Values(
        CasoRequisicao{"NSUComChaveIgnoraAChave", 41, "11.222.333/0001-81", "", "123", CHAVE,
                       "<cUFAutor>41</cUFAutor>" + CNPJ + "<consNSU><NSU>000000000000123</NSU></consNSU>"},
        CasoRequisicao{"UltNSUVazioPedeDoZero", 41, "11222333000181", "", "", "",
                       "<cUFAutor>41</cUFAutor>" + CNPJ + "<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"},
        CasoRequisicao{"QuinzeDigitosFicamComoEstao", 41, "11222333000181", "999999999999999", "", "",
                       "<cUFAutor>41</cUFAutor>" + CNPJ + "<distNSU><ultNSU>999999999999999</ultNSU></distNSU>"},
        CasoRequisicao{"UltNSUAparado", 41, "11222333000181", " 000000000000456 ", "", "",
                       "<cUFAutor>41</cUFAutor>" + CNPJ + "<distNSU><ultNSU>000000000000456</ultNSU></distNSU>"},
        CasoRequisicao{"TextoQueNaoEhNumeroDaZero", 41, "11222333000181", "12a", "", "",
                       "<cUFAutor>41</cUFAutor>" + CNPJ + "<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"},
        CasoRequisicao{"DezesseisDigitosDaZero", 41, "11222333000181", "", "1234567890123456", "",
                       "<cUFAutor>41</cUFAutor>" + CNPJ + "<consNSU><NSU>000000000000000</NSU></consNSU>"},
        CasoRequisicao{"CPFPontuado", 35, "123.456.789-01", "7", "", "",
                       "<cUFAutor>35</cUFAutor><CPF>12345678901</CPF><distNSU><ultNSU>000000000000007</ultNSU></distNSU>"},
        CasoRequisicao{"DozeCaracteresViramCNPJ", 35, "123456789012", "7", "", "",
                       "<cUFAutor>35</cUFAutor><CNPJ>00123456789012</CNPJ><distNSU><ultNSU>000000000000007</ultNSU></distNSU>"},
        CasoRequisicao{"CPFCurtoCompletado", 35, "1234567", "7", "", "",
                       "<cUFAutor>35</cUFAutor><CPF>00001234567</CPF><distNSU><ultNSU>000000000000007</ultNSU></distNSU>"},
        CasoRequisicao{"ChaveSozinha", 41, "11222333000181", "55", "", CHAVE,
                       "<cUFAutor>41</cUFAutor>" + CNPJ + "<consChNFe><chNFe>" + CHAVE + "</chNFe></consChNFe>"},
        CasoRequisicao{"SemUFAutor", 0, "11222333000181", "1", "", "",
                       CNPJ + "<distNSU><ultNSU>000000000000001</ultNSU></distNSU>"},
        CasoRequisicao{"SemInteressadoCPFVazio", 41, "", "1", "", "",
                       "<cUFAutor>41</cUFAutor><CPF></CPF><distNSU><ultNSU>000000000000001</ultNSU></distNSU>", false}),
    [](const auto& i) { return std::string(i.param.nome); });

// Trimmed and stripped of punctuation, the 16 digits are stored back into CNPJCPF by GerarXML,
// while the tag takes only the first 14.
TEST(Requisicao, DocumentoLongoCortadoEGuardado)
{
    TDistDFeInt r = requisicao();
    r.CNPJCPF = QStringLiteral(" 11.222.333/0001-8199 ");
    EXPECT_TRUE(r.GerarXML().contains(QStringLiteral("<CNPJ>11222333000181</CNPJ>")));
    EXPECT_EQ(r.CNPJCPF, QStringLiteral("1122233300018199"));
}

// With the flag false, cUFAutor is left out even when set, and the key is escaped as XML text.
TEST(Requisicao, ChaveEscapadaESemUFQuandoNaoPedido)
{
    TDistDFeInt r(QStringLiteral("1.01"), NS, {}, QStringLiteral("consChNFe"), QStringLiteral("chNFe"), false);
    r.cUFAutor = 41;
    r.CNPJCPF = QStringLiteral("11222333000181");
    r.Chave = QStringLiteral("<x>&");
    const QString xml = r.GerarXML();
    EXPECT_FALSE(xml.contains(QStringLiteral("cUFAutor")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<consChNFe><chNFe>&lt;x&gt;&amp;</chNFe></consChNFe>"))) << xml.toStdString();
}

// The group name wraps the whole request, namespace included.
TEST(Requisicao, GrupoDaMensagemEnvolveARequisicao)
{
    TDistDFeInt r = requisicao(QStringLiteral("nfeDadosMsg"));
    r.CNPJCPF = QStringLiteral("11222333000181");
    const QString xml = r.GerarXML();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<nfeDadosMsg><distDFeInt ") + NS)) << xml.toStdString();
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</distDFeInt></nfeDadosMsg>")));
}

// ScopedClock fixes the current time; the name is year, month, day, hour, minute and second, each
// zero-padded, followed by "-con-dist-dfe.xml".
TEST(Requisicao, NomeDoArquivoPeloRelogio)
{
    ScopedClock relogio(QDateTime(QDate(2026, 3, 10), QTime(9, 5, 7)));
    EXPECT_EQ(TDistDFeInt::ObterNomeArquivo(), QStringLiteral("20260310090507-con-dist-dfe.xml"));
}

} // namespace
