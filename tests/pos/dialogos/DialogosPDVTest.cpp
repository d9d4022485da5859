// The rules of the sale screen's small dialogs without a screen: the customer's document and the
// item discount in both modes, the typed weight.

#include <gtest/gtest.h>

#include "pos/dialogos/TFrmCPFCNPJLogica.h"
#include "pos/dialogos/TFrmDescontoVendaLogica.h"
#include "pos/dialogos/TFrmInformarPesoManualLogica.h"
#include "tests/support/RecordingPresenter.h"

namespace {

// One row of the document table: the text typed, whether Confirmar closes the dialog, the document
// kept when it closes, and the one message expected together with its title.
struct CasoDocumento
{
    const char* nome;
    const char* digitado;
    bool fecha;
    const char* documento;  // what the sale takes when it closes
    const char* mensagem;   // "" when none
    const char* titulo;
};

class CPFCNPJ : public ::testing::TestWithParam<CasoDocumento>
{
};

TEST_P(CPFCNPJ, DocumentChecks)
{
    const CasoDocumento& caso = GetParam();
    // The presenter is never handed to the logic, yet the messages the logic raises during
    // Confirmar are read back from it afterwards.
    RecordingPresenter tela;
    TFrmCPFCNPJLogica logica;
    logica.EditDocumento = QString::fromUtf8(caso.digitado);
    EXPECT_EQ(logica.Confirmar(), caso.fecha);
    if (caso.fecha) {
        // The kept document is checked only when the dialog closes: " 52998224725 " is kept as
        // "52998224725" with the spaces trimmed, and eleven zeros are kept as an empty document.
        EXPECT_EQ(logica.EditDocumento, QString::fromUtf8(caso.documento));
    }
    const auto mensagens = tela.messages();
    // A non-empty expected text requires exactly one recorded message with that text and title;
    // otherwise no message may be recorded at all.
    if (*caso.mensagem) {
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_EQ(mensagens[0].text, QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(mensagens[0].messageTitle, QString::fromUtf8(caso.titulo));
    } else {
        EXPECT_TRUE(mensagens.isEmpty());
    }
}

// Empty text and eleven zeros both close with no document. Twelve digits are refused as neither
// kind of document. A check-digit mismatch is refused under a title that names the kind, CPF or
// CNPJ. The name generator uses nome, so each case reports under its own name.
INSTANTIATE_TEST_SUITE_P(
    Casos, CPFCNPJ,
    ::testing::Values(
        CasoDocumento{"Vazio", "", true, "", "", ""},
        CasoDocumento{"OnzeZeros", "00000000000", true, "", "", ""},
        CasoDocumento{"CPFValido", " 52998224725 ", true, "52998224725", "", ""},
        CasoDocumento{"CNPJValido", "11222333000181", true, "11222333000181", "", ""},
        CasoDocumento{"DozeDigitos", "529982247250", false, "", "Documento informado não é CPF ou CNPJ.",
                      "Informar Documento."},
        CasoDocumento{"CPFInvalido", "52998224726", false, "", "CPF inválido.", "Informar CPF."},
        CasoDocumento{"CNPJInvalido", "11222333000182", false, "", "CNPJ inválido.", "Informar CNPJ."}),
    [](const ::testing::TestParamInfo<CasoDocumento>& parametro) { return std::string(parametro.param.nome); });

class DescontoVenda : public ::testing::Test
{
protected:
    RecordingPresenter tela;
    TFrmDescontoVendaLogica logica;
};

TEST_F(DescontoVenda, PercentageAboveLimitIsRefused)
{
    // FReceber is set before TeclaPercentual. A percentage of 150 is over the 100 limit, so the
    // field is cleared, Percentual stays zero and one message states the limit.
    logica.FReceber = Currency::fromText(u"80,00");
    logica.TeclaPercentual();
    logica.EditDesconto = QStringLiteral("150");
    EXPECT_FALSE(logica.SairPercentual());
    EXPECT_TRUE(logica.EditDesconto.isEmpty());
    EXPECT_EQ(logica.Percentual(), Currency());
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages()[0].text, QStringLiteral("Limite é 100%"));

    // 12,5 % of 80,00 is 10,00, which is written into the amount field. The percentage is
    // reformatted to two decimals, and the text of the total to receive still shows 80,00.
    logica.EditDesconto = QStringLiteral("12,5");
    EXPECT_TRUE(logica.SairPercentual());
    EXPECT_EQ(logica.EditDesconto, QStringLiteral("12,50"));
    EXPECT_EQ(logica.EditDescontoValor, QStringLiteral("10,00"));
    EXPECT_EQ(logica.Percentual(), Currency::fromText(u"12,5"));
    EXPECT_EQ(logica.TextoReceber(), QStringLiteral("A Receber: R$ 80,00"));
}

TEST_F(DescontoVenda, AmountGivesPercentageThatGivesTheAmountBack)
{
    // Traced: 20,00 of 80,00 shows 25,00. 1,00 of 1.234,56 shows 0,08, but 1.234,56 × 0,08 % is
    // only 0,99, so Percentual must keep more digits than the field shows for the sale's own
    // computation to give back 1,00.
    struct Caso { const char* receber; const char* valor; const char* percentualMostrado; };
    for (const Caso caso : {Caso{"80,00", "20,00", "25,00"}, Caso{"1.234,56", "1,00", "0,08"},
                            Caso{"3,00", "1,00", "33,33"}}) {
        SCOPED_TRACE(caso.valor);
        logica.FReceber = Currency::fromText(QString::fromUtf8(caso.receber));
        logica.TeclaValor();
        logica.EditDescontoValor = QString::fromUtf8(caso.valor);
        EXPECT_TRUE(logica.SairValor());
        EXPECT_EQ(logica.EditDesconto, QString::fromUtf8(caso.percentualMostrado));
        // The discount the sale computes from the percentage equals the amount typed.
        EXPECT_EQ(Currency::multiplicarDividirABNT(logica.FReceber, logica.Percentual(), Currency(100), 2),
                  Currency::fromText(QString::fromUtf8(caso.valor)));
    }
    EXPECT_TRUE(tela.messages().isEmpty());
}

TEST_F(DescontoVenda, AmountAboveTotalIsRefused)
{
    // An amount one cent above 1.234,56 is refused, the amount field is cleared and the message
    // gives the limit formatted as currency.
    logica.FReceber = Currency::fromText(u"1.234,56");
    logica.TeclaValor();
    logica.EditDescontoValor = QStringLiteral("1.234,57");
    EXPECT_FALSE(logica.SairValor());
    EXPECT_TRUE(logica.EditDescontoValor.isEmpty());
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages()[0].text, QStringLiteral("Limite é R$ 1.234,56"));
}

TEST(InformarPesoManual, KeysAndWeight)
{
    // Digits, comma and period are accepted. Letters, signs and space are refused. On a failure
    // the key's code point is printed.
    for (const QChar tecla : QStringLiteral("0123456789,."))
        EXPECT_TRUE(TFrmInformarPesoManualLogica::TeclaAceita(tecla)) << int(tecla.unicode());
    for (const QChar tecla : QStringLiteral("a-+* "))
        EXPECT_FALSE(TFrmInformarPesoManualLogica::TeclaAceita(tecla)) << int(tecla.unicode());

    struct Caso { const char* digitado; const char* peso; };
    // Peso pads every result to three decimals. Comma and a lone period both act as the decimal
    // mark, and in "1.234,5" the period groups thousands. Two commas, a minus sign or letters give
    // zero.
    for (const Caso caso : {Caso{"1,5", "1,500"}, Caso{"1.5", "1,500"}, Caso{"0,345", "0,345"}, Caso{"2", "2,000"},
                            Caso{"", "0,000"}, Caso{"1.234,5", "1.234,500"}, Caso{"1,2,3", "0,000"}, Caso{"-1", "0,000"},
                            Caso{"abc", "0,000"}}) {
        EXPECT_EQ(TFrmInformarPesoManualLogica::Peso(QString::fromUtf8(caso.digitado)).toText(3),
                  QString::fromUtf8(caso.peso)) << caso.digitado;
    }
}

// The weight dialog reads a weight as every typed amount is read; F5 keeps it open on a text that
// could mean two weights or none, with the reason.
TEST(InformarPesoManual, BalcaoExatoOneReadingOrTheDialogStays)
{
    struct Caso
    {
        const char* digitado;
        const char* peso;
        const char* recusa;
    };
    // Whenever Recusa gives a reason, Peso gives zero. Empty text gives zero with no reason. A
    // single period with three digits after it is accepted in "0.350" but refused as ambiguous in
    // "1.234".
    for (const Caso caso : {Caso{"0.350", "0,350", ""}, Caso{"0,350", "0,350", ""}, Caso{"", "0,000", ""},
                            Caso{"1.234", "0,000",
                                 "Valor \"1.234\" inválido: pode ser milhar ou decimal. Use a vírgula para os "
                                 "decimais (1,234) ou escreva o milhar sem ponto (1234)."},
                            Caso{"12,5.0", "0,000", "Valor \"12,5.0\" inválido: ponto depois da vírgula."}}) {
        SCOPED_TRACE(caso.digitado);
        const QString texto = QString::fromUtf8(caso.digitado);
        EXPECT_EQ(TFrmInformarPesoManualLogica::Peso(texto).toText(3), QString::fromUtf8(caso.peso));
        EXPECT_EQ(TFrmInformarPesoManualLogica::Recusa(texto), QString::fromUtf8(caso.recusa));
    }
}

} // namespace
