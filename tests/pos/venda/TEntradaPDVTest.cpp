// The sale screen's entry line without a screen: quantity and price for the next item only, the
// refused quantity, the barcode reset, clearing, and the search text.

#include <vector>

#include <gtest/gtest.h>

#include "pos/venda/TEntradaPDV.h"
#include "tests/support/RecordingPresenter.h"

namespace {

struct CasoEntrada
{
    const char* nome;
    // Typed text, or one of the signs "*", "+", "-" taken before the field.
    std::vector<const char*> passos;
    const char* quantidade;   // of the item added next
    const char* preco;        // "" for the catalogue price
    const char* campo;        // the product field before the item is added
    const char* mensagem;     // "" when none
};

class EntradaPDV : public ::testing::TestWithParam<CasoEntrada>
{
};

TEST_P(EntradaPDV, NextItemTakesWhatWasTyped)
{
    const CasoEntrada& caso = GetParam();
    RecordingPresenter tela;
    TEntradaPDV entrada;
    for (const char* passo : caso.passos) {
        const QString p = QString::fromUtf8(passo);
        if (p == u"*")
            entrada.InformarQuantidade();
        else if (p == u"+")
            entrada.InformarPreco();
        else if (p == u"-")
            entrada.LimparEntrada();
        else
            entrada.AlterarTexto(entrada.EdtProdutoP + p);
    }
    EXPECT_EQ(entrada.EdtProdutoP, QString::fromUtf8(caso.campo));
    const auto preco = entrada.PrecoInformado();
    EXPECT_EQ(preco ? preco->toText(2) : QString(), QString::fromUtf8(caso.preco));
    EXPECT_EQ(entrada.ConsumirQuantidade().toText(3), QString::fromUtf8(caso.quantidade));
    entrada.ReiniciarAposItem();

    const auto mensagens = tela.messages();
    if (*caso.mensagem) {
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_EQ(mensagens[0].text, QString::fromUtf8(caso.mensagem));
        EXPECT_EQ(mensagens[0].messageTitle, QStringLiteral("ATENÇÃO"));
    } else {
        EXPECT_TRUE(mensagens.isEmpty());
    }
    // Quantity and price were for that item only.
    EXPECT_FALSE(entrada.PrecoInformado().has_value());
    EXPECT_EQ(entrada.ConsumirQuantidade(), Currency(1));
    EXPECT_TRUE(entrada.EdtProdutoP.isEmpty());
    EXPECT_FALSE(entrada.ListaVisivel());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EntradaPDV,
    ::testing::Values(
        CasoEntrada{"Quantidade", {"3", "*", "arroz"}, "3,000", "", "ARROZ", ""},
        CasoEntrada{"QuantidadeFracionada", {"0,345", "*", "QUEIJO"}, "0,345", "", "QUEIJO", ""},
        CasoEntrada{"SeteCaracteresRecusados", {"1234567", "*"}, "1,000", "", "1234567",
                    "Quantidade inválida."},
        CasoEntrada{"SeisCaracteresAceitos", {"123456", "*"}, "123.456,000", "", "", ""},
        CasoEntrada{"Preco", {"12,50", "+", "ARROZ"}, "1,000", "12,50", "ARROZ", ""},
        CasoEntrada{"QuantidadeEPreco", {"2", "*", "12,50", "+", "ARROZ"}, "2,000", "12,50", "ARROZ", ""},
        CasoEntrada{"PrecoZeroUsaCatalogo", {"0", "+", "ARROZ"}, "1,000", "", "ARROZ", ""},
        CasoEntrada{"QuantidadeIlegivelRecusada", {"AB", "*"}, "1,000", "", "AB",
                    "Valor \"AB\" inválido: digite apenas números, \",\" para os centavos e \".\" para os "
                    "milhares."},
        // A keypad's "." is the decimal point where it cannot be a thousands mark; where it could
        // be either, or neither, the text is refused and stays.
        CasoEntrada{"BalcaoExatoPesoComPonto", {"0.350", "*", "QUEIJO"}, "0,350", "", "QUEIJO", ""},
        CasoEntrada{"BalcaoExatoPrecoComPonto", {"4.99", "+", "ARROZ"}, "1,000", "4,99", "ARROZ", ""},
        CasoEntrada{"BalcaoExatoPrecoComMilhar", {"1.234,50", "+"}, "1,000", "1.234,50", "", ""},
        CasoEntrada{"BalcaoExatoMilharAmbiguoRecusado", {"1.234", "*"}, "1,000", "", "1.234",
                    "Valor \"1.234\" inválido: pode ser milhar ou decimal. Use a vírgula para os decimais (1,234) "
                    "ou escreva o milhar sem ponto (1234)."},
        CasoEntrada{"BalcaoExatoPontoDepoisDaVirgulaRecusado", {"12,5.0", "*"}, "1,000", "", "12,5.0",
                    "Valor \"12,5.0\" inválido: ponto depois da vírgula."},
        CasoEntrada{"BalcaoExatoPrecoAmbiguoRecusado", {"12.500", "+"}, "1,000", "", "12.500",
                    "Valor \"12.500\" inválido: pode ser milhar ou decimal. Use a vírgula para os decimais (12,500) "
                    "ou escreva o milhar sem ponto (12500)."},
        CasoEntrada{"QuantidadeAntesDoCodigoDeBarras", {"3", "*", "7891234567895"}, "3,000", "",
                    "7891234567895", ""},
        CasoEntrada{"CodigoDeBarrasSemQuantidade", {"7891234567895"}, "1,000", "", "7891234567895", ""},
        CasoEntrada{"DozeCaracteresMantemQuantidade", {"3", "*", "789123456789"}, "3,000", "",
                    "789123456789", ""},
        CasoEntrada{"MenosLimpa", {"3", "*", "12,50", "+", "ARROZ", "-"}, "1,000", "", "", ""}),
    [](const ::testing::TestParamInfo<CasoEntrada>& parametro) { return std::string(parametro.param.nome); });

// A quantity is above 0: "0*" is refused with the quantity rule's message and stays on the line,
// never taken for the default 1.
INSTANTIATE_TEST_SUITE_P(
    VendaSoAberta, EntradaPDV,
    ::testing::Values(CasoEntrada{"QuantidadeZeroRecusada", {"0", "*"}, "1,000", "", "0", "Quantidade inválida."},
                      CasoEntrada{"QuantidadeZeroDecimalRecusada", {"0,000", "*"}, "1,000", "", "0,000",
                                  "Quantidade inválida."},
                      CasoEntrada{"AsteriscoSemQuantidadeRecusado", {"*"}, "1,000", "", "", "Quantidade inválida."},
                      CasoEntrada{"ZeroRecusadoDepoisOutraAceita", {"0", "*", "-", "2", "*", "ARROZ"}, "2,000", "",
                                  "ARROZ", "Quantidade inválida."}),
    [](const ::testing::TestParamInfo<CasoEntrada>& parametro) { return std::string(parametro.param.nome); });

TEST(EntradaPDVPesquisa, SearchTextAndFieldLimits)
{
    TEntradaPDV entrada;
    entrada.AlterarTexto(QStringLiteral("  feijão "));
    EXPECT_EQ(entrada.EdtProdutoP, QStringLiteral("  FEIJÃO "));
    EXPECT_EQ(entrada.vPesquisa, QStringLiteral("FEIJÃO"));
    EXPECT_TRUE(entrada.ListaVisivel());

    // A pasted "quantity*product" searches the product only.
    entrada.AlterarTexto(QStringLiteral("2* d'água"));
    EXPECT_EQ(entrada.vPesquisa, QStringLiteral("D'ÁGUA"));

    entrada.AlterarTexto(QStringLiteral("   "));
    EXPECT_FALSE(entrada.ListaVisivel());

    entrada.AlterarTexto(QString(50, u'x'));
    EXPECT_EQ(entrada.EdtProdutoP, QString(TEntradaPDV::TamanhoMaximo, u'X'));
}

} // namespace
