// The receivable settlement window's rules on a test database with the clock at 31/07/2025
// and the recording presenter: the checks in order with their messages and focus, 'RECEBIDO'
// without a question when the discount makes up the difference, the complementary question with
// the balance, the destination 'NAO', the captions and the reversal.

#include <gtest/gtest.h>

#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "tests/finance/receber/ContasReceberTeste.h"

namespace {

// Fixture: customer 7, register 1, a bank account, and title 10 for 100 issued on 31/07/2025, the
// clock's day, so any earlier payment date is refused.
class CtaReceberBaixasLogica : public ContasReceberTeste
{
protected:
    void SetUp() override
    {
        ContasReceberTeste::SetUp();
        cliente(7, QStringLiteral("MARIA"), QStringLiteral("123.456.789-09"));
        caixa(1);
        conta(1, QStringLiteral("LOJA"), QStringLiteral("500"));
        titulo({.codigo = 10, .cliente = 7, .documento = QStringLiteral("DOC"), .valor = QStringLiteral("100"),
                .data = QDate(2025, 7, 31)});
    }
    // Returns the recorded messages and clears them, so each check sees only what its own call
    // said.
    QStringList ditos()
    {
        const QStringList r = textos();
        tela.clear();
        return r;
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value; the customer text is set as the browser would set it.
    TFrmCtaReceberBaixasLogica baixas(int codigo)
    {
        TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 1, 1, terminal);
        EXPECT_TRUE(l.Abrir(codigo));
        l.NomeCliente = QStringLiteral("MARIA | 123.456.789-09");
        return l;
    }
};

TEST_F(CtaReceberBaixasLogica, ChecksInOrderWithTheirFocus)
{
    // One injected fault, with the message and the focus field that Baixar must report for it.
    struct Caso
    {
        const char* nome;
        std::function<void(TFrmCtaReceberBaixasLogica&)> preparar;
        QString mensagem;
        TCampoBaixaReceber foco;
    };
    // Each case breaks exactly one thing in an otherwise valid settlement (amount 100, the dates
    // left by IniciarBaixa), except "order", which breaks three.
    const Caso casos[] = {
        {"no row", [](auto& l) { l.CODIGO = 0; }, QStringLiteral("Primeiro você deve localize um documento"),
         TCampoBaixaReceber::Nenhum},
        {"no document", [](auto& l) { l.DOCUMENTO = QStringLiteral("   "); },
         QStringLiteral("não há documento para baixar"), TCampoBaixaReceber::Nenhum},
        {"settled", [](auto& l) { l.QUITADO = QStringLiteral("SIM"); }, QStringLiteral("Documento já foi baixado"),
         TCampoBaixaReceber::Nenhum},
        {"no date", [](auto& l) { l.DATA_PAGTO = QDate(); },
         QStringLiteral("Informe a data de pagamento do Documento"), TCampoBaixaReceber::DataPagamento},
        {"dated before the title", [](auto& l) { l.DATA_PAGTO = QDate(2025, 7, 30); },
         QStringLiteral("Data de pagamento não pode ser menor que a data do documento"),
         TCampoBaixaReceber::DataPagamento},
        {"nothing received", [](auto& l) { l.VALOR_PAGO = QStringLiteral("0"); }, QStringLiteral("Informe o valor pago"),
         TCampoBaixaReceber::ValorPago},
        {"bank without account", [](auto& l) { l.ConfigurarDestino(1); }, QStringLiteral("Informe um conta BANCO"),
         TCampoBaixaReceber::ContaCorrente},
        // Several faults: the first check's message.
        {"order",
         [](auto& l) {
             // The early date, the missing amount and the bank destination all fail together; the
             // date message wins because the date is checked before the amount and the
             // destination.
             l.DATA_PAGTO = QDate(2025, 7, 1);
             l.VALOR_PAGO.clear();
             l.ConfigurarDestino(1);
         },
         QStringLiteral("Data de pagamento não pode ser menor que a data do documento"),
         TCampoBaixaReceber::DataPagamento},
    };
    // A fresh logic object for each case, so faults from earlier cases do not carry over.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TFrmCtaReceberBaixasLogica l = baixas(10);
        l.IniciarBaixa();
        l.VALOR_PAGO = QStringLiteral("100");
        c.preparar(l);
        // foco starts as Nenhum, so the first three cases also prove that Baixar leaves it
        // untouched.
        TCampoBaixaReceber foco = TCampoBaixaReceber::Nenhum;
        EXPECT_FALSE(l.Baixar(foco));
        EXPECT_EQ(foco, c.foco);
        EXPECT_EQ(ditos(), QStringList{c.mensagem});
    }
    // No refused attempt may have settled the title.
    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTARECEBER WHERE CODIGO = 10")), QStringLiteral("NAO"));
    // Received the day the title was issued: accepted.
    TFrmCtaReceberBaixasLogica l = baixas(10);
    l.IniciarBaixa();
    // A payment on the issue day passes, so the "earlier than the document" check is strict.
    l.DATA_PAGTO = QDate(2025, 7, 31);
    l.VALOR_PAGO = QStringLiteral("100");
    TCampoBaixaReceber foco = TCampoBaixaReceber::Nenhum;
    EXPECT_TRUE(l.Baixar(foco));
    EXPECT_EQ(ditos(), QStringList{QStringLiteral("Baixa realizada com sucesso!")});
    EXPECT_EQ(l.Legenda, QStringLiteral("Contas a Receber - [Titulo baixado]"));
}

TEST_F(CtaReceberBaixasLogica, ReceiptQuestionDestinationAndReversal)
{
    // Titles 11 and 12 keep the default issue date 01/07/2025, so the clock's day is a valid
    // payment date for them.
    titulo({.codigo = 11, .cliente = 7, .documento = QStringLiteral("DOC2"), .valor = QStringLiteral("100")});
    titulo({.codigo = 12, .cliente = 7, .documento = QStringLiteral("DOC3"), .valor = QStringLiteral("100")});
    // 10 % off and 90,00 received: 'RECEBIDO' without a question.
    TFrmCtaReceberBaixasLogica l = baixas(10);
    EXPECT_EQ(l.Titulo(), QStringLiteral("Contas a Receber - [Titulo Aberto]"));
    l.IniciarBaixa();
    l.DESCONTO = QStringLiteral("10");
    // CalcularValoresBaixa derives the amount received from the discount: 100 minus 10 gives
    // "90,00"; ASSERT because everything after depends on it.
    l.CalcularValoresBaixa();
    ASSERT_EQ(l.VALOR_PAGO, QStringLiteral("90,00"));
    TCampoBaixaReceber foco = TCampoBaixaReceber::Nenhum;
    // 90 received plus 10 discount covers the 100, so no question is asked and the status is
    // RECEBIDO.
    EXPECT_TRUE(l.Baixar(foco));
    EXPECT_EQ(ditos(), QStringList{QStringLiteral("Baixa realizada com sucesso!")});
    EXPECT_EQ(l.Titulo(), QStringLiteral("Contas a Receber - [Titulo já foi baixado]"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT QUITADO, VALOR_PAGO, DESCONTOVALOR, STATUS_RECEBIMENTO FROM FIN_CTARECEBER"
                                    " WHERE CODIGO = 10")),
              QStringList{QStringLiteral("SIM|90|10|RECEBIDO")});
    // The register history joins the document and the customer text set by baixas().
    EXPECT_EQ(valor(QStringLiteral("SELECT HISTORICO FROM CAIXA_MOVIMENTO")),
              QStringLiteral("TITULO A RECEBER BAIXADO - DOCUMENTO....: DOC - MARIA | 123.456.789-09"));

    // 60,00 of 100,00: the question with the balance; Yes writes the complementary title.
    TFrmCtaReceberBaixasLogica m = baixas(11);
    m.IniciarBaixa();
    m.VALOR_PAGO = QStringLiteral("60");
    // Yes is queued before Baixar asks; 60 of 100 leaves a 40 balance, which the question shows
    // and the complementary title "DOC2-(P)" carries.
    tela.answer(true);
    EXPECT_TRUE(m.Baixar(foco));
    EXPECT_EQ(ditos(), (QStringList{QStringLiteral("Contas a Receber\r\no Valor pago é menor que o valor real. \rDeseja "
                                                   "gerar uma parcela complementar?\r\n\r\nValor Real.........: 100,00\r\n"
                                                   "Valor Pago.........: 60,00\r\nSaldo Complementar.: 40,00\r\n"),
                                    QStringLiteral("Baixa realizada com sucesso!")}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT DOCUMENTO, VALOR FROM FIN_CTARECEBER WHERE COMPLEMENTAR = 'SIM'")),
              QStringList{QStringLiteral("DOC2-(P)|40")});

    // Received outside the shop's money: no movement.
    TFrmCtaReceberBaixasLogica n = baixas(12);
    n.IniciarBaixa();
    // Destination 2 settles the title but creates no register or bank movement.
    n.ConfigurarDestino(2);
    EXPECT_EQ(n.Destino(), 2);
    n.VALOR_PAGO = QStringLiteral("100");
    EXPECT_TRUE(n.Baixar(foco));
    EXPECT_EQ(entradaCaixa(12), QStringLiteral("0"));
    EXPECT_EQ(entradaBanco(12), QStringLiteral("0"));
    tela.clear();

    // The reversal of the partial receipt removes the complementary title; the history ends
    // with the customer the browser set (" - " alone when none).
    TFrmCtaReceberBaixasLogica r = baixas(11);
    // With the customer text cleared, the reversal history ends in " - " alone.
    r.NomeCliente.clear();
    EXPECT_EQ(r.Destino(), 0);
    tela.answer(true);
    // The reversal asks first; Yes reopens DOC2, deletes its complementary title and writes an
    // ESTORNO movement.
    EXPECT_TRUE(r.Estornar());
    EXPECT_EQ(ditos(), (QStringList{QStringLiteral("Confirma estorno do documento?"),
                                    QStringLiteral("Documento DOC2 foi reaberto.")}));
    EXPECT_EQ(r.Legenda, QStringLiteral("Contas a Receber - [Titulo Aberto]"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE COMPLEMENTAR = 'SIM'")), QStringLiteral("0"));
    EXPECT_EQ(valor(QStringLiteral("SELECT HISTORICO FROM CAIXA_MOVIMENTO WHERE TIPO_MOVIMENTO = 'ESTORNO'")),
              QStringLiteral("ESTORNO DE TITULO A RECEBER - DOCUMENTO....: DOC2 - "));
    // No to the question: nothing.
    TFrmCtaReceberBaixasLogica s = baixas(10);
    // Title 10 is settled; answering No makes Estornar return false and leaves QUITADO as SIM.
    tela.answer(false);
    EXPECT_FALSE(s.Estornar());
    EXPECT_EQ(valor(QStringLiteral("SELECT QUITADO FROM FIN_CTARECEBER WHERE CODIGO = 10")), QStringLiteral("SIM"));
}

} // namespace
