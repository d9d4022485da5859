// Each amount once and where it belongs, in the finance windows: the settlement window refuses a
// title another terminal changed after it opened, shows it as it stands and settles that one on
// F4; a batch of card instalments settled with one amount typed records each instalment's share
// of it, in cents, adding up to the bank's credit.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "finance/baixa/TBaixaTitulo.h"
#include "finance/cartao/TFrmBaixarCartaoLoteLogica.h"
#include "finance/cartao/TFrmControleCartaoLogica.h"
#include "finance/receber/TFrmCtaReceberBaixas.h"
#include "finance/receber/TFrmIncluirCtaReceberLogica.h"
#include "platform/db/DbError.h"
#include "tests/finance/centavos/FinancasEmCentavosTeste.h"

namespace {

class FinancasUmaVezJanela : public FinancasEmCentavos
{
protected:
    static void tecla(QWidget* w, Qt::Key k)
    {
        QTest::keyClick(w, k);
        QCoreApplication::processEvents();
    }
};

TEST_F(FinancasUmaVezJanela, F4OverATitleChangedElsewhereIsRefusedThenSettlesTheTitleAsItStands)
{
    ASSERT_GT(abrirTurno(QStringLiteral("100,00")), 0);
    const int receber = lancarReceber(QStringLiteral("R-1"), QStringLiteral("100,00"), 335);
    QPointer<TFrmCtaReceberBaixas> d = new TFrmCtaReceberBaixas(1, 7, FCaixa, QStringLiteral("CAIXA-01"));
    ASSERT_TRUE(d->Abrir(receber, TFrmCtaReceberBaixas::TModo::Baixar));
    d->Logica().NomeCliente = QStringLiteral("MARIA");
    d->show();
    QApplication::setActiveWindow(d);
    d->activateWindow();
    EXPECT_EQ(d->edtValor->text(), QStringLiteral("100,00"));
    d->edtValorPago->setText(QStringLiteral("100,00"));

    // Another terminal's "Editar" saves 80,00 while the window is open.
    TFrmIncluirCtaReceberLogica editar(dm.DBConexao, 1);
    ASSERT_TRUE(editar.Editar(receber));
    editar.VALOR = QStringLiteral("80,00");
    ASSERT_EQ(editar.Salvar(), TCampoEntradaReceber::Nenhum);

    tela.clear();
    tecla(d, Qt::Key_F4);
    EXPECT_EQ(ultimaMensagem(), TBaixaTitulo::MensagemValorMudou(Currency(100), Currency(80)) +
                                    QStringLiteral("\r\nNada foi baixado. A janela mostra o título como está agora: "
                                                   "confira os valores e tecle F4 para baixá-lo."));
    ASSERT_TRUE(d);
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR || '|' || QUITADO FROM FIN_CTARECEBER WHERE CODIGO = :C"),
                    {{"C", receber}}),
              QStringLiteral("80.0000|NAO"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE DOCUMENTO = 'CTARECEBER:' || :C"),
                    {{"C", receber}}),
              QStringLiteral("0"));
    // The window shows the title as it stands, its amount still to be typed.
    EXPECT_EQ(d->edtValor->text(), QStringLiteral("80,00"));
    EXPECT_EQ(d->edtValorPago->text(), QStringLiteral("0,00"));
    EXPECT_EQ(QApplication::focusWidget(), d->edtValorPago);

    d->edtValorPago->setText(QStringLiteral("80,00"));
    tela.clear();
    tecla(d, Qt::Key_F4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Baixa realizada com sucesso!"));
    delete d.data();
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR_PAGO || '|' || QUITADO FROM FIN_CTARECEBER WHERE CODIGO = :C"),
                    {{"C", receber}}),
              QStringLiteral("80.0000|SIM"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SUM(VLR_CREDITO) FROM CAIXA_MOVIMENTO"
                                           " WHERE DOCUMENTO = 'CTARECEBER:' || :C"),
                            {{"C", receber}})
                  .toText(2),
              QStringLiteral("80,00"));
    EXPECT_EQ(complementarDe(QStringLiteral("FIN_CTARECEBER"), receber), 0);
}

// A batch: its card rows (value, fee), the amount typed in "Valor Recebido no Banco" and each
// row's amount received worked out by hand.
struct CasoLoteCartao
{
    const char* nome;
    QList<std::pair<const char*, const char*>> linhas;
    const char* banco;
    QStringList recebidos;
};

void PrintTo(const CasoLoteCartao& c, std::ostream* os)
{
    *os << c.nome;
}

class FinancasUmaVezCartao : public FinancasEmCentavos, public testing::WithParamInterface<CasoLoteCartao>
{
protected:
    void SetUp() override
    {
        FinancasEmCentavos::SetUp();
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, STATUS, NFE_TRANSMITIDO, OPERACAO)"
                                " VALUES (123, 1, 'FATURADO', 'NAO', 'SAIDA')"));
    }
    // An instalment of sale 123 as the counter writes it, its fee as the office typed it.
    int parcela(int numero, const char* valorParcela, const char* tarifa)
    {
        int codigo = 0;
        comVendaAberta(123, [&] {
            codigo = valorInteiro(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, IDOPERADOR, VALOR, FORMA_PAGTO,"
                                                 " PARCELA, VENCIMENTO, TIPO, TIPO_CARTAO, ESPECIE, QUITADO, CARTAO_NSU,"
                                                 " DOCUMENTO, DATA, HISTORICO, DESPESAS_CARTAO_VALOR) VALUES (1, 123, 7, :V, 1,"
                                                 " :P, '2025-08-30', 'RECEBER', 'CREDITO', 'CARTAO CREDITO', 'NAO', '000123',"
                                                 " :D, '2025-07-31', 'VENDA 123', :T) RETURNING CODIGO"),
                                  {{"V", QVariant::fromValue(Currency::fromText(QString::fromLatin1(valorParcela)))},
                                   {"P", numero},
                                   {"D", QStringLiteral("123/%1").arg(numero, 3, 10, QLatin1Char('0'))},
                                   {"T", QVariant::fromValue(Currency::fromText(QString::fromLatin1(tarifa)))}});
        });
        return codigo;
    }
};

TEST_P(FinancasUmaVezCartao, EachRowRecordsItsShareOfTheBankAmountInCents)
{
    const CasoLoteCartao& caso = GetParam();
    QList<int> codigos;
    for (const auto& [valorParcela, tarifa] : caso.linhas)
        codigos << parcela(static_cast<int>(codigos.size()) + 1, valorParcela, tarifa);

    // "Controle de Cartão": every row selected, "Baixar", the amount typed, "Confirmar" (the
    // difference's question answered Yes when asked).
    TFrmControleCartaoLogica browser(dm.DBConexao, {1, 7, QStringLiteral("CAIXA-01")});
    browser.AtualizarCartoes();
    QList<int> selecionadas;
    for (const int c : codigos)
        selecionadas << browser.Abertos().rowOfKey(c);
    ASSERT_TRUE(browser.BaixarLote(selecionadas, [&](TFrmBaixarCartaoLoteLogica& d) {
        d.Conta = 3;
        d.ValorBanco = Currency::fromText(QString::fromLatin1(caso.banco));
        if (d.DiferencaRelevante())
            tela.answer(true);
        TCampoLoteCartao foco = TCampoLoteCartao::Nenhum;
        return d.Confirmar(QString::fromLatin1(caso.banco), foco);
    })) << ultimaMensagem().toStdString();

    QStringList recebidos;
    Currency soma;
    for (const int c : codigos) {
        const Currency v = valorDinheiro(QStringLiteral("SELECT VALOR_PAGO FROM FIN_CARTAO WHERE CODIGO = :C"), {{"C", c}});
        recebidos << v.toText(2);
        soma += v;
        EXPECT_EQ(v, v.arredondarABNT(2));
    }
    EXPECT_EQ(recebidos, caso.recebidos);
    // Their sum is the bank's credit, the amount typed.
    const Currency credito = valorDinheiro(QStringLiteral("SELECT M.VLR_CREDITO FROM CONTA_CORRENTE_MOVIMENTO M"
                                                          " JOIN FIN_CARTAO F ON F.ID_MOVIMENTO_BANCO = M.CODIGO"
                                                          " WHERE F.CODIGO = :C"),
                                           {{"C", codigos.first()}});
    EXPECT_EQ(soma, credito);
    EXPECT_EQ(credito.toText(2), Currency::fromText(QString::fromLatin1(caso.banco)).toText(2));
    // "Histórico" shows each row's "Valor Recebido".
    QStringList historico;
    for (const int c : codigos)
        historico << browser.Quitados().field(browser.Quitados().rowOfKey(c), QStringLiteral("VALOR_PAGO")).asCurrency().toText(2);
    EXPECT_EQ(historico, caso.recebidos);

    // The batch's reversal takes the credit back and leaves nothing received.
    tela.answer(true);
    ASSERT_TRUE(browser.EstornarLote(browser.Quitados().rowOfKey(codigos.first()))) << ultimaMensagem().toStdString();
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SUM(VALOR_PAGO) FROM FIN_CARTAO")).toText(2), QStringLiteral("0,00"));
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 3")).toText(2),
              QStringLiteral("2.000,00"));
}

// By hand: each share is the amount typed times the row's net (value less fee) over the nets'
// sum, to the cent by NBR 5891; the row of the largest net, the last of equals, takes the rest.
INSTANTIATE_TEST_SUITE_P(
    Lotes, FinancasUmaVezCartao,
    testing::Values(
        CasoLoteCartao{"TheNets", {{"100", "3"}, {"200", "6"}, {"50,01", "0"}}, "341,01",
                       {QStringLiteral("97,00"), QStringLiteral("194,00"), QStringLiteral("50,01")}},
        // 331,01 x 97 / 341,01 = 94,155..., x 50,01 / 341,01 = 48,543...; 331,01 - 142,70.
        CasoLoteCartao{"TenLessThanTheNets", {{"100", "3"}, {"200", "6"}, {"50,01", "0"}}, "331,01",
                       {QStringLiteral("94,16"), QStringLiteral("188,31"), QStringLiteral("48,54")}},
        CasoLoteCartao{"OneCentMore", {{"100", "3"}, {"200", "6"}, {"50,01", "0"}}, "341,02",
                       {QStringLiteral("97,00"), QStringLiteral("194,01"), QStringLiteral("50,01")}},
        // 29,99 / 3 = 9,9966...: 10,00 twice, the last of the equal rows 9,99.
        CasoLoteCartao{"EqualRowsTheLastTakesTheRest", {{"10", "0"}, {"10", "0"}, {"10", "0"}}, "29,99",
                       {QStringLiteral("10,00"), QStringLiteral("10,00"), QStringLiteral("9,99")}},
        // 20,05 / 2 = 10,025: exactly half a cent rounds to the even cent, 10,02.
        CasoLoteCartao{"HalfACentToTheEvenCent", {{"10", "0"}, {"10", "0"}}, "20,05",
                       {QStringLiteral("10,02"), QStringLiteral("10,03")}},
        // Every fee as large as its value: shared by the values.
        CasoLoteCartao{"NoNetSharedByTheValues", {{"30", "30"}, {"10", "10"}}, "4,00",
                       {QStringLiteral("3,00"), QStringLiteral("1,00")}}),
    [](const testing::TestParamInfo<CasoLoteCartao>& p) { return std::string(p.param.nome); });

// Batches whose rounding goes the other way: each share rounded up, more cents than typed. By
// hand, no share is below zero and they add up to the amount typed.
INSTANTIATE_TEST_SUITE_P(
    CadaLinhaContada, FinancasUmaVezCartao,
    testing::Values(
        // 0,03 / 5 = 0,006: 0,01 each is 0,05, two cents too many; the last two give theirs back.
        CasoLoteCartao{"EqualNetsWithASmallAmount",
                       {{"10", "0"}, {"10", "0"}, {"10", "0"}, {"10", "0"}, {"10", "0"}},
                       "0,03",
                       {QStringLiteral("0,01"), QStringLiteral("0,01"), QStringLiteral("0,01"), QStringLiteral("0,00"),
                        QStringLiteral("0,00")}},
        // 0,04 / 7 = 0,0057: seven cents for four; the last three give theirs back.
        CasoLoteCartao{"SevenEqualNetsFourCents",
                       {{"5", "0"}, {"5", "0"}, {"5", "0"}, {"5", "0"}, {"5", "0"}, {"5", "0"}, {"5", "0"}},
                       "0,04",
                       {QStringLiteral("0,01"), QStringLiteral("0,01"), QStringLiteral("0,01"), QStringLiteral("0,01"),
                        QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00")}},
        // Nets 1 (four) and 1,10 of 5,10: 0,03 x 1 / 5,10 = 0,0059 and 0,03 x 1,10 / 5,10 = 0,0065,
        // each 0,01; two cents too many, given back by the rows rounded up the most (the nets of
        // 1, the last of them first).
        CasoLoteCartao{"TheSharesRoundedUpTheMostGiveTheCentBack",
                       {{"1", "0"}, {"1", "0"}, {"1", "0"}, {"1", "0"}, {"1,10", "0"}},
                       "0,03",
                       {QStringLiteral("0,01"), QStringLiteral("0,01"), QStringLiteral("0,00"), QStringLiteral("0,00"),
                        QStringLiteral("0,01")}},
        CasoLoteCartao{"OneRow", {{"50", "1,50"}}, "48,00", {QStringLiteral("48,00")}},
        CasoLoteCartao{"OneRowOneCent", {{"50", "1,50"}}, "0,01", {QStringLiteral("0,01")}}),
    [](const testing::TestParamInfo<CasoLoteCartao>& p) { return std::string(p.param.nome); });

class CadaLinhaContadaCartao : public FinancasUmaVezCartao
{
};

// The database's own guard: a card instalment's amount received is never below zero, whatever
// path writes it.
TEST_F(CadaLinhaContadaCartao, TheDatabaseRefusesANegativeAmountReceived)
{
    const int c = parcela(1, "10", "0");
    try {
        executar(QStringLiteral("UPDATE FIN_CARTAO SET VALOR_PAGO = -0.01 WHERE CODIGO = :C"), {{"C", c}});
        ADD_FAILURE() << "a negative amount received was written";
    } catch (const DbError& e) {
        EXPECT_EQ(e.userText(), QStringLiteral("O valor recebido da parcela de cartão %1 não pode ser negativo.").arg(c));
    }
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(VALOR_PAGO, 0) FROM FIN_CARTAO WHERE CODIGO = :C"), {{"C", c}})
                  .toText(2),
              QStringLiteral("0,00"));
}

} // namespace
