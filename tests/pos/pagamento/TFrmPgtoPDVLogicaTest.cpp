// The payment screen's logic on a real database with the recording presenter: sequences of
// steps (cash, cards, instalments, cheques, PIX, clearing, conclusion) run through the real
// dialog logics, the totals read back from the stored rows, a clearing that fails, the memo.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "pos/pagamento/TCodigoPix.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "tests/pos/pagamento/PagamentoTeste.h"

namespace {

// The fixture wires every dialog hook of the screen logic to the real dialog logic on the test
// database, so each key press stores rows exactly as the screen would, and the totals are read
// back from those rows.
class PgtoPDVTeste : public PagamentoTeste
{
protected:
    void SetUp() override
    {
        PagamentoTeste::SetUp();
        logica = std::make_unique<TFrmPgtoPDVLogica>(dm);
        // Returns the amount set by the current step; a step with no amount yields nullopt, which
        // the screen receives as nothing typed.
        logica->Dialogos.Recebimento = [this](const QString&, bool, const QString&, Currency) { return valorDigitado; };
        // The NSU counter starts at zero for each test, so the first card recorded is "NSU1", the
        // name the clearing question in ComPagamentosGravados shows.
        logica->Dialogos.Cartao = [this](Currency v, int idVenda, const QString& tipo) {
            TFrmGerarParcelaCartaoLogica cartao(dm);
            cartao.FIDVenda = idVenda;
            cartao.FValorReceber = v;
            cartao.FTipo = tipo;
            cartao.IDFormaPagto = tipo == u"DEBITO" ? formaDebito : formaCredito;
            cartao.NSU = QStringLiteral("NSU%1").arg(++nsus);
            cartao.AoExibir();
            // gtest ASSERT only returns from the void lambda, not from the test; the failure is
            // still recorded.
            ASSERT_TRUE(cartao.Parcelar());
            ASSERT_TRUE(cartao.Gravar());
        };
        // The instalment form is chosen before GerarParcelas, which generates the instalments for
        // it; the form's name is returned to the screen.
        logica->Dialogos.Parcelas = [this](Currency v, int idVenda) {
            TFrmGeraParcelasPDVLogica parcelas(dm);
            parcelas.FIDVenda = idVenda;
            parcelas.FValorReceber = v;
            parcelas.AoExibir();
            parcelas.DefinirFormaPagto(formaParcelas);
            parcelas.GerarParcelas();
            EXPECT_TRUE(parcelas.Gravar());
            parcelas.AoFechar();
            return parcelas.NomeFormaPagto();
        };
        // One cheque of the typed amount is added; the hook dereferences valorDigitado, so each F6
        // step in the table carries an amount.
        logica->Dialogos.Cheque = [this](Currency v, int idVenda) {
            TFrmReceberChequePDVLogica cheque(dm);
            cheque.FIDVenda = idVenda;
            cheque.FValorReceber = v;
            cheque.AoExibir();
            TChequeDigitado c;
            c.DOCUMENTO = QStringLiteral("000123");
            c.VALOR = *valorDigitado;
            cheque.AdicionarCheque(c);
            (void)cheque.Gravar();
        };
        // Builds the payload from the active company's data as the screen would, then keeps just
        // the amount: "5303986" is tag 53 with currency 986, +7 skips it and +4 skips "54" and its
        // length. For 30,00, toXml(2) is "30.00", so five characters are taken.
        logica->Dialogos.PIX = [this](int idVenda, const QString& info, Currency v) {
            TCodigoPix pix;
            pix.Chave = empresa.DadosEmpresa().PIX_CHAVE;
            pix.NomeRecebedor = empresa.DadosEmpresa().RAZAO_SOCIAL;
            pix.Cidade = empresa.DadosEmpresa().END_CIDADE;
            pix.InfoAdicional = info;
            pix.IdTransacao = QString::number(idVenda);
            pix.Valor = v;
            const QString payload = pix.GerarPayload();
            codigosPix << payload.mid(payload.indexOf(QStringLiteral("5303986")) + 11, v.toXml(2).size());
            // Returning true stands for a payment the operator confirmed.
            return true;
        };
        // Loads the fixture's sale; per the tables it has 100,00 to receive.
        logica->Carregar(venda);
    }

    std::unique_ptr<TFrmPgtoPDVLogica> logica;
    std::optional<Currency> valorDigitado;
    int nsus = 0;
    QStringList codigosPix;
};

// The clearing's question once the sale recorded 50,00 in cash and a debit card of 20,00.
const char* const ComPagamentosGravados = "Limpar os pagamentos ja realizados?\r\n\r\nOs pagamentos já recebidos desta "
                                          "venda serão descartados:\r\nDinheiro: R$ 50,00\r\nCartão de Débito NSU "
                                          "NSU1: R$ 20,00\r\nDevolva ao cliente o que ele pagou (PIX e cartão: estorne "
                                          "na maquininha ou no banco).";

struct CasoPagamento
{
    const char* nome;
    bool contaPix;
    // Each step is a key optionally followed by a word. Any word other than "nao" is parsed as the
    // typed amount; for F11 the word is also the answer to the clearing question.
    std::vector<const char*> passos;    // "F1 150,00", "F4", "F5", "F11 sim", "limpar nao"
    // "recebido|receber|troco|dinheiro|debito|credito|parcelas|cheque|pix|cartões gravados|resultado"
    const char* totais;
    std::vector<const char*> mensagens;
    std::vector<const char*> pix;       // the amounts of the PIX codes shown
};

class PagamentoSequencias : public PgtoPDVTeste, public ::testing::WithParamInterface<CasoPagamento>
{
};

TEST_P(PagamentoSequencias, TotalsFollowTheStoredRows)
{
    const CasoPagamento& caso = GetParam();
    // Nulling PIX_IDBANCO alone is not enough: DefinirEmpresaAtiva(1) reloads the company data, so
    // the screen sees no PIX account.
    if (!caso.contaPix) {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = NULL"));
        empresa.DefinirEmpresaAtiva(1);
    }
    for (const char* passo : caso.passos) {
        const QStringList partes = QString::fromUtf8(passo).split(u' ');
        // "F1 150,00" sets 150,00; "limpar nao" and a bare "F5" set nullopt.
        valorDigitado = partes.size() > 1 && partes[1] != u"nao" ? std::optional(Currency::fromText(partes[1]))
                                                                  : std::nullopt;
        const QString tecla = partes[0];
        if (tecla == u"F1")
            logica->ReceberDinheiro();
        else if (tecla == u"F2")
            logica->ReceberDebito();
        else if (tecla == u"F3")
            logica->ReceberCredito();
        else if (tecla == u"F4")
            logica->ReceberParcelado();
        else if (tecla == u"F5")
            logica->ConcluirPagamento();
        else if (tecla == u"F6")
            logica->ReceberCheque();
        else if (tecla == u"F7")
            logica->PagarPIX();
        else if (tecla == u"F11") {
            // A bare "F11" queues no answer; it serves the case where no question is expected.
            if (partes.size() > 1)
                tela.answer(partes[1] == u"sim");
            logica->TeclaLimpar();
        } else if (tecla == u"limpar") {
            // "limpar" always answers no to the clearing question.
            tela.answer(false);
            logica->BotaoLimpar();
        }
    }
    // These names follow TResultado's order as cast to int.
    const char* resultados[] = {"aberta", "concluida", "cancelada"};
    // The columns follow the order in CasoPagamento's comment. somaCartoes reads the stored card
    // rows, so a card the screen counts but did not store shows up as a mismatch.
    const QString totais =
        QStringList{logica->FRecebido.toText(2), logica->mReceber.toText(2), logica->FTroco.toText(2),
                    logica->FDinheiro.toText(2), logica->FDebito.toText(2), logica->FCredito.toText(2),
                    logica->FParcelas.toText(2), logica->FCheque.toText(2), logica->FPIX.toText(2),
                    somaCartoes().toText(2), QString::fromLatin1(resultados[static_cast<int>(logica->Resultado)])}
            .join(u'|');
    EXPECT_EQ(totais.toStdString(), caso.totais);
    QStringList esperadas;
    for (const char* m : caso.mensagens)
        esperadas << QString::fromUtf8(m);
    EXPECT_EQ(textosMensagens(), esperadas);
    QStringList pix;
    for (const char* p : caso.pix)
        pix << QString::fromUtf8(p);
    EXPECT_EQ(codigosPix, pix);
}

// SemSaldo is matched whole, so the card, instalment, cheque and PIX refusals share one text,
// while cash adds " em dinheiro".
const char* const SemSaldo = "Não há saldo para receber";
const char* const Insuficiente = "Valor pago é insuficiente para concluir venda.";

// On the 100,00 sale: 150 cash leaves 50 change; 99,99 leaves 0,01 and F5 refuses. Once 100 is
// paid, each of the six payment keys is refused, F4 and F7 included. A second debit of 50 exceeds
// the 40 left. Each PIX tries to conclude, hence two "insuficiente" after 30 and 20, and none when
// 40 cash plus 60 PIX cover it. 30 credit, 50 cheque and 50 cash total 130, and the 30 change is
// cash. A "no" to clearing keeps 70 received; F11 "sim" zeroes everything.
INSTANTIATE_TEST_SUITE_P(
    Tabela, PagamentoSequencias,
    ::testing::Values(
        CasoPagamento{"DinheiroComTroco", true, {"F1 150,00", "F5"},
                      "150,00|0,00|50,00|150,00|0,00|0,00|0,00|0,00|0,00|0,00|concluida", {}, {}},
        CasoPagamento{"Insuficiente", true, {"F1 99,99", "F5"},
                      "99,99|0,01|0,00|99,99|0,00|0,00|0,00|0,00|0,00|0,00|aberta", {Insuficiente}, {}},
        CasoPagamento{"NadaARecebeEmCadaEspecie", true, {"F1 100,00", "F1 1", "F2 1", "F3 1", "F4", "F6 1", "F7 1"},
                      "100,00|0,00|0,00|100,00|0,00|0,00|0,00|0,00|0,00|0,00|aberta",
                      {"Não há saldo para receber em dinheiro", SemSaldo, SemSaldo, SemSaldo, SemSaldo, SemSaldo},
                      {}},
        CasoPagamento{"PixSemConta", false, {"F7 10,00"},
                      "0,00|100,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|aberta",
                      {"Devera selecionar uma conta corrente padrão\rnas configurações da empresa."}, {}},
        CasoPagamento{"Debito30e20", true, {"F2 30,00", "F2 20,00"},
                      "50,00|50,00|0,00|0,00|50,00|0,00|0,00|0,00|0,00|50,00|aberta", {}, {}},
        CasoPagamento{"Debito60e50Recusado", true, {"F2 60,00", "F2 50,00"},
                      "60,00|40,00|0,00|0,00|60,00|0,00|0,00|0,00|0,00|60,00|aberta", {SemSaldo}, {}},
        CasoPagamento{"Pix30e20", true, {"F7 30,00", "F7 20,00"},
                      "50,00|50,00|0,00|0,00|0,00|0,00|0,00|0,00|50,00|0,00|aberta", {Insuficiente, Insuficiente},
                      {"30.00", "20.00"}},
        CasoPagamento{"PixCobreOResto", true, {"F1 40,00", "F7 60,00"},
                      "100,00|0,00|0,00|40,00|0,00|0,00|0,00|0,00|60,00|0,00|concluida", {}, {"60.00"}},
        // The instalments owe 110,00; they pay the sale's 100,00, the surcharge stays with them.
        CasoPagamento{"ParcelasComAcrescimo", true, {"F4", "F5"},
                      "100,00|0,00|0,00|0,00|0,00|0,00|100,00|0,00|0,00|0,00|concluida", {}, {}},
        CasoPagamento{"CreditoEChequeEDinheiro", true, {"F3 30,00", "F6 50,00", "F1 50,00", "F5"},
                      "130,00|0,00|30,00|50,00|0,00|30,00|0,00|50,00|0,00|30,00|concluida", {}, {}},
        CasoPagamento{"LimparNaoMantem", true, {"F1 50,00", "F2 20,00", "limpar nao"},
                      "70,00|30,00|0,00|50,00|20,00|0,00|0,00|0,00|0,00|20,00|aberta",
                      {ComPagamentosGravados}, {}},
        // F11 asks too once the sale recorded a payment (the cash typed, the card), naming each.
        CasoPagamento{"F11PerguntaNomeandoOsGravados", true, {"F1 50,00", "F2 20,00", "F11 sim"},
                      "0,00|100,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|aberta", {ComPagamentosGravados}, {}},
        CasoPagamento{"F11NaoMantem", true, {"F1 50,00", "F2 20,00", "F11 nao"},
                      "70,00|30,00|0,00|50,00|20,00|0,00|0,00|0,00|0,00|20,00|aberta", {ComPagamentosGravados}, {}},
        CasoPagamento{"F11SemGravadosNaoPergunta", true, {"F11"},
                      "0,00|100,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|0,00|aberta", {}, {}}),
    [](const ::testing::TestParamInfo<CasoPagamento>& info) { return std::string(info.param.nome); });

// A second attachment holds a card row past the lock timeout: the clearing fails whole, the
// error is shown and the totals stay as the rows say.
TEST_F(PgtoPDVTeste, AClearingThatFailsKeepsTheStoredTotals)
{
    // A debit card of 30 and cash of 20 give the sale both a stored card row and a cash total to
    // clear.
    valorDigitado = dinheiro("30");
    logica->ReceberDebito();
    valorDigitado = dinheiro("20");
    logica->ReceberDinheiro();
    ASSERT_EQ(logica->FDebito, dinheiro("30"));

    // A second attachment locks the sale's card rows inside an open transaction, so the clearing's
    // own update of those rows waits until the lock timeout and fails.
    Connection outra;
    outra.open(banco.banco().params());
    outra.defaultTransaction().start();
    Query trava(outra, QStringLiteral("SELECT CODIGO FROM FIN_CARTAO WHERE IDVENDA = :V FOR UPDATE WITH LOCK"));
    trava.param(QStringLiteral("V")).setInteger(venda);
    trava.open();
    EXPECT_FALSE(logica->LimparPagamentos());
    // The lock is released before the retry at the end of the test; without the rollback, the
    // second LimparPagamentos would fail as well.
    outra.defaultTransaction().rollback();
    outra.close();

    // The totals are unchanged because the whole clearing was rolled back, not just the card part.
    EXPECT_TRUE(ultimaMensagem().startsWith(QStringLiteral("Erro ao limpar pagamentos: "))) << ultimaMensagem().toStdString();
    EXPECT_EQ(logica->FDebito, dinheiro("30"));
    EXPECT_EQ(logica->FDinheiro, dinheiro("20"));
    EXPECT_EQ(somaCartoes(), dinheiro("30"));
    // Once the lock is gone, the same call succeeds and zeroes both the screen and the stored card
    // rows.
    EXPECT_TRUE(logica->LimparPagamentos());
    EXPECT_EQ(logica->FRecebido, Currency());
    EXPECT_EQ(somaCartoes(), Currency());
}

// Another terminal holds the sale's row, or one of its card rows, past the lock's wait: clearing
// the payments is refused naming what is held (never the generic "registro em uso", and a card
// row held is never taken for one settled in the office), and the stored payments stay.
TEST_F(PgtoPDVTeste, NadaPresoNaEsperaVendaSeguraDitaPeloNome)
{
    valorDigitado = dinheiro("30");
    logica->ReceberDebito();
    ASSERT_EQ(somaCartoes(), dinheiro("30"));
    // The lowest card code of the sale is the one named in the expected message for a held card
    // row.
    const int cartao = valorInteiro(QStringLiteral("SELECT MIN(CODIGO) FROM FIN_CARTAO WHERE IDVENDA = :V"), {{"V", venda}});

    // Holding the sale's row and holding a card row must each produce their own message, with the
    // sale id and card code filled in.
    const struct
    {
        const char* nome;
        const char* sql;
        QString texto;
    } travas[] = {
        {"the sale", "SELECT CODIGO FROM VENDAS WHERE CODIGO = :V WITH LOCK",
         QStringLiteral("Outro terminal está gravando a venda %1; tente de novo.").arg(venda)},
        {"its card row", "SELECT CODIGO FROM FIN_CARTAO WHERE IDVENDA = :V WITH LOCK",
         QStringLiteral("Outro terminal está gravando a parcela de cartão %1 da venda %2; tente de novo.").arg(cartao).arg(venda)},
    };
    // Each lock uses its own connection, rolled back and closed before the next, so the second
    // case is not blocked by the first.
    for (const auto& t : travas) {
        SCOPED_TRACE(t.nome);
        Connection outra;
        outra.open(banco.banco().params());
        outra.defaultTransaction().start();
        Query trava(outra, QString::fromUtf8(t.sql));
        trava.param(QStringLiteral("V")).setInteger(venda);
        trava.open();
        EXPECT_FALSE(logica->LimparPagamentos());
        outra.defaultTransaction().rollback();
        outra.close();

        EXPECT_TRUE(ultimaMensagem().contains(t.texto)) << ultimaMensagem().toStdString();
        // A held card row must not be reported as a card already settled, which would push the
        // operator to the wrong remedy.
        EXPECT_FALSE(ultimaMensagem().contains(TRecebiveisVenda::MensagemCartaoBaixado)) << ultimaMensagem().toStdString();
        EXPECT_EQ(logica->FDebito, dinheiro("30"));
        EXPECT_EQ(somaCartoes(), dinheiro("30"));
    }
}

TEST_F(PgtoPDVTeste, TheDetailMemoAndTheBoxes)
{
    // Products of 105 with a 5 discount leave 100 due, and DescontoVisivel becomes true.
    executar(QStringLiteral("UPDATE VENDAS SET VLR_DESCONTO = 5, VALOR_PRODUTOS = 105 WHERE CODIGO = :V"), {{"V", venda}});
    logica->Carregar(venda);
    valorDigitado = dinheiro("1234.5");
    logica->ReceberDebito();   // refused: more than remains
    valorDigitado = dinheiro("10");
    // A debit of 10 leaves 90; the cash call that follows reuses valorDigitado, still 10, leaving
    // 80; then 1000 in cash gives 1.010 cash, 1.020 received and 920 change.
    logica->ReceberDebito();
    logica->ReceberDinheiro();
    valorDigitado = dinheiro("1000");
    logica->ReceberDinheiro();
    // Labels are right-aligned to a fixed column and the values padded to a common width, closed
    // by a line of dashes.
    EXPECT_EQ(logica->Memo().toStdString(),
              "\n\n          Valor Total:   105,00\n\n             Desconto:     5,00\n             Dinheiro: 1.010,00\n"
              "     Cartão de Débito:    10,00\n-------------------------------");
    EXPECT_EQ(logica->TextoAPagar().toStdString(), "R$ 100,00");
    EXPECT_EQ(logica->TextoRecebido().toStdString(), "R$ 1.020,00");
    EXPECT_EQ(logica->TextoReceber().toStdString(), "R$ 0,00");
    EXPECT_EQ(logica->TextoTroco().toStdString(), "R$ 920,00");
    EXPECT_TRUE(logica->TrocoVisivel());
    EXPECT_TRUE(logica->DescontoVisivel());
}

TEST_F(PgtoPDVTeste, APixConfirmationIsLogged)
{
    // A PIX of 100 covers the whole sale, so confirming it concludes the sale with no F5 step.
    valorDigitado = dinheiro("100");
    logica->PagarPIX();
    EXPECT_EQ(logica->Resultado, TFrmPgtoPDVLogica::TResultado::Concluida);
    // Exactly one PIX_CONFIRMADO line must reach the system log; the whole log is printed if the
    // count differs.
    const QStringList linhas = linhasArquivoSistema().filter(QStringLiteral("PIX_CONFIRMADO"));
    ASSERT_EQ(linhas.size(), 1) << linhasArquivoSistema().join(u'\n').toStdString();
    EXPECT_TRUE(linhas[0].contains(QStringLiteral("Venda: %1, Valor: R$ 100,00, Usuário: ANA").arg(venda)))
        << linhas[0].toStdString();
}

// Two screens opened on one sale before either took a PIX: each PIX confirmed is added to the
// sale's, never written over the other's, and each screen shows the sale's PIX as stored.
TEST_F(PgtoPDVTeste, APixOfEachScreenAddsToTheSales)
{
    // The second screen is loaded before either PIX is taken, so both start from a stored PIX of
    // zero.
    TFrmPgtoPDVLogica outra(dm);
    outra.Dialogos.Recebimento = [this](const QString&, bool, const QString&, Currency) { return valorDigitado; };
    outra.Dialogos.PIX = [](int, const QString&, Currency) { return true; };
    outra.Carregar(venda);
    const struct
    {
        TFrmPgtoPDVLogica* tela;
        const char* valor;
        const char* daVenda;
    } pix[] = {{logica.get(), "30", "30"}, {&outra, "50", "80"}};
    for (const auto& p : pix) {
        SCOPED_TRACE(p.valor);
        valorDigitado = dinheiro(p.valor);
        p.tela->PagarPIX();
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT VLR_PIX FROM VENDAS WHERE CODIGO = :V"), {{"V", venda}}),
                  dinheiro(p.daVenda));
        EXPECT_EQ(p.tela->FPIX, dinheiro(p.daVenda));
    }
}

// An instalment edited on one screen after another screen's "Excluir Parcelas" took the set: the
// edit is refused saying so, and nothing is written.
TEST_F(PgtoPDVTeste, EditingAnInstalmentAnotherScreenDeletedSavesNothing)
{
    // Each dialog opens on the same sale with 100 to receive and reads the instalments stored at
    // that moment.
    const auto abrir = [this] {
        auto d = std::make_unique<TFrmGeraParcelasPDVLogica>(dm);
        d->FIDVenda = venda;
        d->FValorReceber = dinheiro("100");
        d->AoExibir();
        return d;
    };
    const auto editando = abrir();
    editando->DefinirFormaPagto(formaParcelas);
    editando->GerarParcelas();
    ASSERT_TRUE(editando->Gravar()) << ultimaMensagem().toStdString();
    // The first stored instalment is copied before the other screen deletes the set, so its CODIGO
    // still names a row that is gone.
    TParcelaArmazenada primeira = editando->Parcelas().at(0);
    const auto excluindo = abrir();
    // Answers yes to the confirmation ExcluirParcelas asks.
    tela.answer(true);
    ASSERT_TRUE(excluindo->ExcluirParcelas()) << ultimaMensagem().toStdString();
    primeira.VALOR = dinheiro("40");
    EXPECT_FALSE(editando->AlterarParcela(primeira));
    EXPECT_EQ(ultimaMensagem(),
              QStringLiteral("A parcela %1 não existe mais nesta venda; nada foi gravado.").arg(primeira.CODIGO));
    // No receivable row is left for the sale: the refused edit did not write the instalment back.
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V"), {{"V", venda}}), 0);
}

TEST_F(PgtoPDVTeste, LeavingAsksAndClearsEverything)
{
    valorDigitado = dinheiro("40");
    logica->ReceberCredito();
    // A "no" to leaving keeps the sale open and its 40 card row stored.
    tela.answer(false);
    logica->Sair();
    EXPECT_EQ(logica->Resultado, TFrmPgtoPDVLogica::TResultado::Aberta);
    EXPECT_EQ(somaCartoes(), dinheiro("40"));
    // A "yes" cancels the sale, unloads it (FIDVenda back to 0) and removes its stored card rows.
    tela.answer(true);
    logica->Sair();
    EXPECT_EQ(logica->Resultado, TFrmPgtoPDVLogica::TResultado::Cancelada);
    EXPECT_EQ(logica->FIDVenda, 0);
    EXPECT_EQ(somaCartoes(), Currency());
}

} // namespace
