// Every write to a sale asks its situation. A counter sale written ahead, authorised at the
// authority and killed (SIGKILL) before the answer was stored, then restored with "Sim": the
// office's "F4 | Recuperar" (one row, and "Deseja recuperar todas?") refuses it, and only the
// counter's F5 concludes it, with its order billed once, its money posted once and every figure
// counting it once, whatever the office did meanwhile (an older version of the list that wrote
// the authorised state over the open row included). The same sale after an F5 whose query could
// not tell, authorised meanwhile by such an older list: the payment screen's "Limpar", Esc and
// F4, and the instalment, card and cheque dialogs change no payment row, F5 concludes it with
// the payment it holds, and the database refuses a payment row written by SQL. A denied sale
// whose refund waits: "Recuperar", with or without the authority, moves no money and asks
// nothing; "F9 | Lançar no Caixa" hands it back once, where the user chose; a denial learnt by a
// resend asks where to hand the refund back and tells what it moved. Through the counter's
// logic, the payment dialogs' logic, the office's list and its window, against the strict
// simulated authority; the counter and the office on two attachments of the server fixture.

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDateEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TPagamentosVenda.h"
#include "core/TfrmUniversal.h"
#include "fiscal/FormulariosFiscal.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TFrmManutencaoNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/money/Errors.h"
#include "pos/caixa/TVendasAguardandoCaixa.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"
#include "pos/pagamento/TRecebiveisVenda.h"
#include "pos/venda/TConclusaoVenda.h"
#include "tests/fiscal/nfce/BalcaoNFCeTeste.h"
#include "tests/support/EsperaNaTrava.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/ProgramaDriver.h"
#include "tests/support/RespostasAutorizacaoTeste.h"
#include "tests/support/TestPki.h"
#include "tests/support/TestServer.h"

namespace {

namespace RA = RespostasAutorizacaoTeste;

class EscritaPelaSituacao : public BalcaoNFCe
{
protected:
    // The shop of the counter tests, user 7 an administrator (the office's list is a module
    // window), open orders 800 to 804 of two units of the product (21,00) each.
    void prepararLoja()
    {
        prepararBalcao();
        modulo().SetCertificados();
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                                "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
        for (int pedido = 800; pedido <= 804; ++pedido) {
            executar(QStringLiteral("INSERT INTO PEDIDOS (CODIGO, EMPRESA, DATA, DATA_ENTREGA, TIPO, STATUS, VLR_TOTAL) "
                                    "VALUES (:C, 1, CURRENT_DATE, CURRENT_DATE, 'VENDA', 'ABERTO', 21)"),
                     {{"C", pedido}});
            executar(QStringLiteral("INSERT INTO PEDIDOS_ITENS (CODIGO, ITEM, EMPRESA, REFERENCIA, QTDE, VLR_UNIT, "
                                    "DESCONTO, VLR_DESCONTO, VLR_TOTAL) VALUES (:C, 1, 1, :R, 2, 10.5, 0, 0, 21)"),
                     {{"C", pedido}, {"R", QString::fromLatin1(Referencia)}});
        }
    }

    // Order `pedido` imported at the counter (F12) and F5 paid in cash, the program stopped before
    // the document was written ahead; then the NFC-e of the sale issued by the sale driver
    // (zavo_pdv_carga nfce: written ahead, sent, authorised) and the driver killed with SIGKILL
    // once the authority authorised it, before its answer reached the driver. On the embedded database (the test's attachment
    // closed meanwhile) or on the server's (`servidor`). The sale's CODIGO, 'ABERTO' with its
    // key and file.
    int vendaAutorizadaSemResposta(int pedido, const std::optional<ConnectionParams>& servidor = std::nullopt)
    {
        int v = 0;
        {
            Tela pdv(dm);
            pdv.logica.Dialogos.PedidoProcurar = [pedido] { return pedido; };
            auto* apresentador = dynamic_cast<RecordingPresenter*>(&MessagePresenter::current());
            apresentador->answer(true);  // the order's summary: import it
            EXPECT_TRUE(pdv.logica.ImportarPedido()) << mensagens(*apresentador).toStdString();
            v = pdv.logica.VendaID();
            quedaEm("nfce.escrita.antes");
            EXPECT_FALSE(pdv.logica.ConcluirVenda());
            Checkpoint::setHandler({});
        }
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
        EXPECT_EQ(coluna(v, "VALORRECEBIDO").toDouble(), 30.0);
        const ConnectionParams params = servidor ? *servidor : banco.banco().params();
        if (!servidor)
            dm.DBConexao.close();
        {
            // Killed by the authority's hook once it has authorised the document, before its
            // answer leaves: the driver never reads it.
            std::atomic<qint64> driverPid{0};
            autoridade->aoAutorizar([&driverPid](bool processado) {
                if (processado && driverPid.load() > 0)
                    ::kill(static_cast<pid_t>(driverPid.load()), SIGKILL);
            });
            ProgramaDriver driver(QStringLiteral(ZAVO_PDV_CARGA), params,
                                  {QStringLiteral("nfce"), QStringLiteral("7"), QStringLiteral("CAIXA-01"),
                                   QString::number(v), TestPki::instance().caPem(), QStringLiteral("--agora"),
                                   relogio.now().toString(Qt::ISODate)});
            driverPid = driver.pid();
            const QStringList linhasDriver = driver.terminar();
            autoridade->aoAutorizar({});
            EXPECT_TRUE(linhasDriver.isEmpty()) << linhasDriver.join(u'\n').toStdString();
        }
        if (!servidor)
            dm.DBConexao.open(params);
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO"));
        const auto doc = autoridade->documento(coluna(v, "NFE_CHAVEACESSO"));
        EXPECT_TRUE(doc.has_value() && doc->cStat == 100) << "the authority holds the document written ahead";
        return v;
    }

    // The pending sale restored at the next start of the counter ("Deseja restaurar?" "Sim": its
    // payments kept).
    void restaurar(Tela& pdv, RecordingPresenter& apresentador, int v)
    {
        apresentador.answer(true);
        pdv.logica.NovaVenda();
        ASSERT_EQ(pdv.logica.VendaID(), v) << mensagens(apresentador).toStdString();
    }

    // "Manutenção NFC-e", tab `indiceAba` of the month, F4 answered "Sim" to "Deseja recuperar todas?".
    void recuperarTodas(RecordingPresenter& apresentador, int indiceAba)
    {
        std::unique_ptr<TfrmUniversal> janela(CriarFrmManutencaoNFCe(nullptr));
        auto* lista = dynamic_cast<TFrmManutencaoNFCe*>(janela.get());
        ASSERT_TRUE(lista);
        janela->show();
        QCoreApplication::processEvents();
        lista->edtDataInicial->setDate(relogio.now().date().addDays(-30));
        lista->edtDataFinal->setDate(relogio.now().date().addDays(1));
        janela->findChild<QTabBar*>(QStringLiteral("TabSet1"))->setCurrentIndex(indiceAba);
        lista->FiltrarVendas();
        ASSERT_GT(lista->Vendas().rowCount(), 0);
        janela->findChild<QTableView*>(QStringLiteral("DBGridVendas"))->setCurrentIndex(lista->Vendas().index(0, 0));
        apresentador.answer(true);  // "Deseja recuperar todas?"
        QTest::keyClick(janela.get(), Qt::Key_F4);
    }

    // The sale's payment rows (receivables, card rows) and payment columns, to tell whether
    // anything changed.
    QStringList pagamentos(int v)
    {
        QStringList r = linhas(QStringLiteral("SELECT 'R', CODIGO, ESPECIE, VALOR, QUITADO, VALOR_PAGO, VENCIMENTO, DOCUMENTO FROM FIN_CTARECEBER "
                                              "WHERE IDVENDA = :V ORDER BY CODIGO"),
                               {{"V", v}});
        r << linhas(QStringLiteral("SELECT 'C', CODIGO, ESPECIE, VALOR, QUITADO, VENCIMENTO FROM FIN_CARTAO WHERE IDVENDA = :V "
                                   "ORDER BY CODIGO"),
                    {{"V", v}});
        r << linhas(QStringLiteral("SELECT VALORRECEBIDO, VALORDINHEIRO, TROCO, VALORCARTAODEBITO, VALORCARTAOCREDITO, "
                                   "VALORPRAZO, VALORCHEQUE, VLR_PIX, ID_FORMAPAGTO, CARTAO_TPBANDEIRA FROM VENDAS WHERE CODIGO = :V"),
                    {{"V", v}});
        return r;
    }

    // Billed once, posted once, counted once: order `pedido` billed by this sale alone, the sale
    // in force once, nothing of it waiting, its register movements `movimentosEsperados`, and a
    // second posting (an opening, the final transaction again) adding nothing.
    void conferirUmaVez(int v, int pedido, const QStringList& movimentosEsperados)
    {
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
        EXPECT_EQ(coluna(v, "ID_PEDIDO"), QString::number(pedido));
        EXPECT_EQ(valor(QStringLiteral("SELECT STATUS FROM PEDIDOS WHERE CODIGO = :C"), {{"C", pedido}}),
                  QStringLiteral("FATURADO"));
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES G JOIN VENDAS V ON "
                                              "V.CODIGO = G.CODIGO WHERE V.ID_PEDIDO = :C"),
                               {{"C", pedido}}),
                  1);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_VIGENTES WHERE CODIGO = :V"), {{"V", v}}), 1);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_AGUARDANDO_CAIXA WHERE CODIGO = :V"),
                               {{"V", v}}),
                  0);
        EXPECT_TRUE(linhasArquivoSistema().filter(QStringLiteral("PDV_PEDIDO_NAO_ABERTO")).isEmpty())
            << "the order was billed a second time";
        EXPECT_EQ(movimentos(v), movimentosEsperados);
        (void)TVendasAguardandoCaixa(dm).LancarDoUsuario(7, caixa());
        TConclusaoVenda conclusao(dm);
        conclusao.Registro.DefinirDaSessao(QStringLiteral("NFCE"), true);
        if (!movimentosEsperados.isEmpty()) {
            EXPECT_EQ(conclusao.Finalizar(v, caixa()), TConclusaoVenda::TFinal::JaConcluida);
        }
        EXPECT_EQ(movimentos(v), movimentosEsperados);
        // One document of the number at the authority, and it is the sale's.
        int doNumero = 0;
        for (const TAutoridadeSimulada::TDocumento& d : autoridade->documentos())
            if (d.numero == coluna(v, "NUMERO_NOTAFISCAL").toInt())
                ++doNumero;
        EXPECT_EQ(doNumero, 1);
        conferirLedger();
    }
};

} // namespace

// Killed before the answer is stored, restored with "Sim". What the office does meanwhile:
// "F4 | Recuperar" on the row and on every row of "Gravados", both refused, the terminal and the
// counter's key named, the row untouched; or (an older version of the list) the authorised state
// written over the open row, no order billed, no money. Either way the counter's F5 concludes the
// sale: the order billed once, the money the restore kept posted once, the figures counting it
// once.
TEST_F(EscritaPelaSituacao, RestauradaConcluidaSoPeloSeuCaixa)
{
    prepararLoja();
    RecordingPresenter apresentador;
    const struct
    {
        const char* nome;
        int pedido;
        bool versaoAnterior;  // the office's older version wrote the authorised state
    } casos[] = {{"recuperar recusado", 800, false}, {"versão anterior do escritório", 801, true}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        apresentador.clear();
        const int v = vendaAutorizadaSemResposta(caso.pedido);
        Tela pdv(dm);
        restaurar(pdv, apresentador, v);
        EXPECT_EQ(coluna(v, "VALORRECEBIDO").toDouble(), 30.0) << "the restore keeps the payment";

        const QString antes = linhaVenda(v);
        apresentador.clear();
        TOperacoesNFCe escritorio(modulo(), TListaNFCe::Escritorio);
        EXPECT_FALSE(escritorio.RecuperarNFCe(*TVendaNFCe::Ler(v)));
        recuperarTodas(apresentador, aba(v));
        EXPECT_EQ(mensagens(apresentador).count(TOperacoesNFCe::MensagemAbertaNoCaixa(v, QStringLiteral("CAIXA-01"))), 2)
            << mensagens(apresentador).toStdString();
        EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("\"F5 - Concluir Venda\"")));
        EXPECT_EQ(linhaVenda(v), antes);
        if (caso.versaoAnterior)
            recuperadaPorVersaoAnterior(v);

        apresentador.clear();
        EXPECT_TRUE(pdv.logica.ConcluirVenda()) << mensagens(apresentador).toStdString();
        EXPECT_FALSE(pdv.logica.FVendaIniciada);
        // The cash the restore kept (30,00 handed over, 9,00 of change) is posted once either way.
        if (caso.versaoAnterior) {
            EXPECT_TRUE(mensagens(apresentador).contains(
                TFrmPDVLogica::MensagemConcluidaFora(v, QStringLiteral("NFC-e autorizada"), Currency(30), caixa())))
                << mensagens(apresentador).toStdString();
        }
        conferirUmaVez(v, caso.pedido, {QStringLiteral("%1|DINHEIRO|21|0").arg(caixa())});
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE STATUS = 'ABERTO' AND CUPOM = 'SIM'")), 0);
    }
}

// The same sale after an F5 whose situation query could not tell ("Não foi possível confirmar a
// situação..."): 'ABERTO' with its payment stored (store-credit instalments, a debit card and
// cash). The payment screen is open when an older version of the office's list writes the
// authorised state over the row (the present one refuses). Then no key of the screen or of its
// dialogs changes a payment row, each saying what happened; the screen will not open on it again;
// plain SQL inserting or deleting the sale's receivables, card rows or cheques is refused (a
// partial settlement's remainder is no payment row); F5 concludes the sale with the payment it
// holds, posted once.
TEST_F(EscritaPelaSituacao, DepoisDoF5IndefinidoNenhumPagamentoMuda)
{
    prepararLoja();
    RecordingPresenter apresentador;
    const int debito = formaPagamento(QStringLiteral("FPCARTAODEBITO"));
    const int crediario = formaPagamento(QStringLiteral("FPCREDITOLOJA"));
    ASSERT_GT(debito, 0);
    ASSERT_GT(crediario, 0);
    // Debit credited the next day; store credit in two instalments at 30 and 60 days.
    executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, 1)"), {{"F", debito}});
    for (const int dias : {30, 60})
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"),
                 {{"F", crediario}, {"D", dias}});
    // Written ahead, authorised, killed before the answer was stored; restored with "Sim".
    const int v = vendaAutorizadaSemResposta(804);
    Tela pdv(dm);
    restaurar(pdv, apresentador, v);
    // The payment screen as the cashier uses it: F11 drops the cash the restore kept, F2 5,00 on
    // the debit card, F4 the rest less 6,00 in store-credit instalments of the shop's customer, F1
    // 6,00 in cash, F5.
    int f5 = 0;
    pdv.logica.Dialogos.Pagamento = [&](int venda) -> std::optional<TFrmPDVLogica::TPagamento> {
        TFrmPgtoPDVLogica tela(dm);
        if (!tela.Carregar(venda))
            return std::nullopt;
        if (f5++ == 0) {
            std::optional<Currency> digitado;
            tela.Dialogos.Recebimento = [&](const QString&, bool, const QString&, Currency) { return digitado; };
            tela.Dialogos.Cartao = [&](Currency valor, int idVenda, const QString& tipo) {
                TFrmGerarParcelaCartaoLogica cartao(dm);
                cartao.FIDVenda = idVenda;
                cartao.FValorReceber = valor;
                cartao.FTipo = tipo;
                cartao.IDFormaPagto = debito;
                cartao.NSU = QStringLiteral("4242");
                cartao.AoExibir();
                EXPECT_TRUE(cartao.Parcelar());
                EXPECT_TRUE(cartao.Gravar());
            };
            tela.Dialogos.Parcelas = [&](Currency valor, int idVenda) {
                TFrmGeraParcelasPDVLogica parcelas(dm);
                parcelas.FIDVenda = idVenda;
                parcelas.FValorReceber = valor - Currency(6);
                parcelas.AoExibir();
                EXPECT_TRUE(parcelas.DefinirCliente(cliente()));
                parcelas.DefinirFormaPagto(crediario);
                parcelas.GerarParcelas();
                EXPECT_TRUE(parcelas.Gravar());
                parcelas.AoFechar();
                return parcelas.NomeFormaPagto();
            };
            // The restore kept the 30,00 in cash; F11 names it before it is dropped.
            apresentador.answer(true);  // "Limpar os pagamentos ja realizados?"
            tela.TeclaLimpar();
            EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("Dinheiro: R$ 30,00")))
                << mensagens(apresentador).toStdString();
            digitado = Currency(5);
            tela.ReceberDebito();
            tela.ReceberParcelado();
            digitado = Currency(6);
            tela.ReceberDinheiro();
        }
        tela.ConcluirPagamento();
        if (tela.Resultado != TFrmPgtoPDVLogica::TResultado::Concluida)
            return std::nullopt;
        return TFrmPDVLogica::PagamentoDe(tela);
    };
    // F5: the situation query of the document written ahead answers what cannot tell.
    sefaz().enfileirar(QStringLiteral("NfeConsultaProtocolo"),
                       ScriptedSefaz::Resposta::documento(
                           RA::RetConsSitNFe({coluna(v, "NFE_CHAVEACESSO"), {}}, 656, 0, {}, {}, RA::MotivoPadrao(656))
                               .toUtf8()));
    apresentador.clear();
    EXPECT_FALSE(pdv.logica.ConcluirVenda());
    EXPECT_EQ(sefaz().contagem(QStringLiteral("NfeConsultaProtocolo")) > 0, true);
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("ABERTO")) << mensagens(apresentador).toStdString();
    ASSERT_EQ(pdv.logica.VendaID(), v);
    const QStringList pagos = pagamentos(v);
    ASSERT_EQ(pagos.filter(QStringLiteral("CREDITOLOJA")).size(), 2) << pagos.join(u'\n').toStdString();
    ASSERT_EQ(pagos.filter(QStringLiteral("CARTAO DEBITO")).size(), 1) << pagos.join(u'\n').toStdString();

    // The payment screen open on the sale again while the office acts.
    TFrmPgtoPDVLogica tela(dm);
    ASSERT_TRUE(tela.Carregar(v));
    EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).RecuperarNFCe(*TVendaNFCe::Ler(v)));
    recuperadaPorVersaoAnterior(v);
    ASSERT_EQ(coluna(v, "STATUS"), QStringLiteral("TRANSMITIDO"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_AGUARDANDO_CAIXA WHERE CODIGO = :V"), {{"V", v}}),
              1);
    const QString recusa = TPagamentosVenda::Mensagem(v, TSituacaoVenda::Ler(dm.DBConexao, v));

    const struct
    {
        const char* nome;
        std::function<void()> tecla;
    } teclas[] = {
        {"Limpar",
         [&] {
             apresentador.answer(true);  // "Limpar os pagamentos ja realizados?"
             tela.BotaoLimpar();
         }},
        {"F4 Parcelar", [&] { tela.ReceberParcelado(); }},
        {"Esc",
         [&] {
             apresentador.answer(true);  // "Deseja Cancelar o pagamento?"
             tela.Sair();
         }},
        {"parcelas: Excluir",
         [&] {
             TFrmGeraParcelasPDVLogica parcelas(dm);
             parcelas.FIDVenda = v;
             parcelas.AoExibir();
             apresentador.answer(true);  // "Excluir faturas?"
             EXPECT_FALSE(parcelas.ExcluirParcelas());
         }},
        {"parcelas: Alterar",
         [&] {
             TFrmGeraParcelasPDVLogica parcelas(dm);
             parcelas.FIDVenda = v;
             parcelas.AoExibir();
             const QList<TParcelaArmazenada> lista = parcelas.Parcelas();
             ASSERT_FALSE(lista.isEmpty());
             TParcelaArmazenada p = lista.last();
             p.VENCIMENTO = p.VENCIMENTO.addDays(10);
             p.VALOR = p.VALOR + Currency(1);
             EXPECT_FALSE(parcelas.AlterarParcela(p));
         }},
        {"cartão: Alterar vencimento",
         [&] {
             TFrmGerarParcelaCartaoLogica cartao(dm);
             cartao.FIDVenda = v;
             cartao.FTipo = QStringLiteral("DEBITO");
             cartao.AoExibir();
             const int codigo = valorInteiro(QStringLiteral("SELECT MIN(CODIGO) FROM FIN_CARTAO WHERE IDVENDA = :V"), {{"V", v}});
             ASSERT_GT(codigo, 0);
             cartao.AlterarVencimento(codigo, QDate(2030, 1, 10));
         }},
        {"cartão: Excluir parcelas",
         [&] {
             TFrmGerarParcelaCartaoLogica cartao(dm);
             cartao.FIDVenda = v;
             cartao.FTipo = QStringLiteral("DEBITO");
             cartao.AoExibir();
             apresentador.answer(true);  // "Tem certeza de que deseja excluir parcelas?"
             cartao.ExcluirParcelas();
         }},
        {"cartão: Parcelar",
         [&] {
             TFrmGerarParcelaCartaoLogica cartao(dm);
             cartao.FIDVenda = v;
             cartao.FValorReceber = Currency(1);
             cartao.FTipo = QStringLiteral("DEBITO");
             cartao.IDFormaPagto = debito;
             cartao.NSU = QStringLiteral("4343");
             cartao.AoExibir();
             EXPECT_FALSE(cartao.Parcelar());
         }},
        {"cheque: Adicionar",
         [&] {
             TFrmReceberChequePDVLogica cheque(dm);
             cheque.FIDVenda = v;
             cheque.FValorReceber = Currency(1);
             cheque.AoExibir();
             TChequeDigitado c;
             c.DOCUMENTO = QStringLiteral("000123");
             c.VALOR = Currency(1);
             EXPECT_FALSE(cheque.AdicionarCheque(c));
         }},
    };
    for (const auto& t : teclas) {
        SCOPED_TRACE(t.nome);
        apresentador.clear();
        t.tecla();
        EXPECT_EQ(pagamentos(v), pagos);
        if (QLatin1String(t.nome) != QLatin1String("F4 Parcelar")) {
            EXPECT_TRUE(mensagens(apresentador).contains(recusa)) << mensagens(apresentador).toStdString();
        }
    }
    // Opened again, the screen says what became of the sale and shows nothing.
    apresentador.clear();
    TFrmPgtoPDVLogica outra(dm);
    EXPECT_FALSE(outra.Carregar(v));
    EXPECT_EQ(outra.Resultado, TFrmPgtoPDVLogica::TResultado::Cancelada);
    EXPECT_TRUE(mensagens(apresentador).contains(recusa)) << mensagens(apresentador).toStdString();

    // Plain SQL: every payment row into or out of the sale refused with the guard's sentence; a
    // remainder of a partial settlement carrying the sale is let through.
    const struct
    {
        const char* nome;
        const char* sql;
        const char* frase;  // empty: let through
    } sqls[] = {
        {"instalment in", "INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, ESPECIE, VALOR, QUITADO) VALUES "
                          "(1, :V, 'CREDITOLOJA', 5, 'NAO')",
         "nenhum título ou cheque entra nela"},
        {"cheque in", "INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, ESPECIE, VALOR, QUITADO) VALUES "
                      "(1, :V, 'CHEQUE', 5, 'NAO')",
         "nenhum título ou cheque entra nela"},
        {"instalments out", "DELETE FROM FIN_CTARECEBER WHERE IDVENDA = :V", "nenhum título ou cheque dela é excluído"},
        {"card in", "INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR, QUITADO) VALUES (1, :V, 5, 'NAO')",
         "nenhuma parcela de cartão entra nela"},
        {"card out", "DELETE FROM FIN_CARTAO WHERE IDVENDA = :V", "nenhuma parcela de cartão dela é excluída"},
        {"remainder in", "INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, ESPECIE, VALOR, QUITADO, COMPLEMENTAR) VALUES "
                         "(1, :V, 'CREDITOLOJA', 5, 'NAO', 'SIM')",
         ""},
    };
    for (const auto& s : sqls) {
        SCOPED_TRACE(s.nome);
        QString erro;
        try {
            executar(QString::fromLatin1(s.sql), {{"V", v}});
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
        if (*s.frase == '\0') {
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
            executar(QStringLiteral("DELETE FROM FIN_CTARECEBER WHERE IDVENDA = :V AND COMPLEMENTAR = 'SIM'"), {{"V", v}});
        } else {
            EXPECT_TRUE(erro.contains(QStringLiteral("A venda %1 não recebe mais pagamentos (NFC-e autorizada)").arg(v))
                        && erro.contains(QString::fromUtf8(s.frase)))
                << erro.toStdString();
        }
        EXPECT_EQ(pagamentos(v), pagos);
    }

    // F5 at the counter: no payment screen, the sale concluded with the payment it holds.
    apresentador.clear();
    EXPECT_TRUE(pdv.logica.ConcluirVenda()) << mensagens(apresentador).toStdString();
    EXPECT_TRUE(mensagens(apresentador).contains(
        TFrmPDVLogica::MensagemConcluidaFora(v, QStringLiteral("NFC-e autorizada"), Currency(21), caixa())))
        << mensagens(apresentador).toStdString();
    EXPECT_EQ(f5, 1) << "the payment screen was not opened again";
    EXPECT_EQ(pagamentos(v), pagos);
    const QStringList postados = movimentos(v);
    EXPECT_TRUE(postados.contains(QStringLiteral("%1|DINHEIRO|6|0").arg(caixa()))) << postados.join(u'\n').toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_AGUARDANDO_CAIXA WHERE CODIGO = :V"), {{"V", v}}),
              0);
    (void)TVendasAguardandoCaixa(dm).LancarDoUsuario(7, caixa());
    EXPECT_EQ(movimentos(v), postados);
    conferirLedger();
}

// Two attachments on the server fixture: the counter's F5 on the restored sale while the office's
// "F4 | Recuperar" runs in the sale driver's office mode. The office runs while the counter's
// payment is stored and its document not yet asked about (the sale open: refused under the
// row's lock), or while the counter's final transaction holds the row (the office waits, then
// finds the sale concluded). Either way the order is billed once, the money posted once, the
// figures count the sale once.
TEST_F(EscritaPelaSituacao, ServidorRecuperarEnquantoOCaixaConclui)
{
    prepararLoja();
    RecordingPresenter apresentador;
    const std::optional<ConnectionParams> servidor = levarAoServidor(QStringLiteral("escrita-pela-situacao.fdb"));
    ASSERT_TRUE(servidor) << TestServer::motivo().toStdString();
    Connection monitor;
    monitor.open(*servidor);
    const struct
    {
        const char* nome;
        const char* passo;       // the counter's step where the office acts
        bool aguardar;           // the office waits for the counter's transaction
        bool recusada;           // the office refused the sale still open at the counter
        int pedido;
    } casos[] = {
        {"pagamento gravado", "pdv.pagamento", false, true, 802},
        {"transação final", "pdv.final.antes_commit", true, false, 803},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const int v = vendaAutorizadaSemResposta(caso.pedido, servidor);
        Tela pdv(dm);
        restaurar(pdv, apresentador, v);
        std::unique_ptr<ProgramaDriver> escritorio;
        QStringList linhasEscritorio;
        bool esperou = !caso.aguardar;
        Checkpoint::setHandler([&](const QString& passo) {
            if (passo != QLatin1String(caso.passo) || escritorio)
                return;
            // The office outlasts the counter's commit, however long a loaded machine takes.
            escritorio = std::make_unique<ProgramaDriver>(
                QStringLiteral(ZAVO_FISCAL_CARGA), *servidor,
                QStringList{QStringLiteral("recuperarnfce"), QStringLiteral("7"), QString::number(v),
                            QStringLiteral("CAIXA-01"), QStringLiteral("--mensagens")},
                EsperaNaTrava::Longa);
            // Waiting on the sale's row the counter's final transaction holds, or run to its end
            // while the sale is open.
            if (caso.aguardar)
                esperou = EsperaNaTrava::EsperarNaVenda(monitor, EsperaNaTrava::DoProcesso(escritorio->pid()));
            else
                linhasEscritorio = escritorio->terminar();
        });
        apresentador.clear();
        EXPECT_TRUE(pdv.logica.ConcluirVenda()) << mensagens(apresentador).toStdString();
        Checkpoint::setHandler({});
        ASSERT_TRUE(escritorio);
        EXPECT_TRUE(esperou) << "the office never waited for the counter's row";
        if (caso.aguardar)
            linhasEscritorio = escritorio->terminar();
        ASSERT_FALSE(linhasEscritorio.isEmpty()) << escritorio->erros().toStdString();
        EXPECT_TRUE(linhasEscritorio.first().startsWith(QStringLiteral("RECUPERADA %1 ").arg(v)))
            << linhasEscritorio.join(u'\n').toStdString();
        if (caso.recusada) {
            EXPECT_TRUE(linhasEscritorio.first().startsWith(QStringLiteral("RECUPERADA %1 NAO ABERTO").arg(v)))
                << linhasEscritorio.join(u'\n').toStdString();
            EXPECT_TRUE(linhasEscritorio.join(u'\n').contains(
                TOperacoesNFCe::MensagemAbertaNoCaixa(v, QStringLiteral("CAIXA-01")).section(u':', 0, 0)))
                << linhasEscritorio.join(u'\n').toStdString();
        }
        conferirUmaVez(v, caso.pedido, {QStringLiteral("%1|DINHEIRO|21|0").arg(caixa())});
    }
}

namespace {

class EscritaPelaSituacaoEstorno : public EscritaPelaSituacao
{
protected:
    // A sale of two units concluded off-line (21,00 kept in cash) in the operator's open
    // register, then that register closed as its dialog closes it; the sale's CODIGO.
    int vendaOfflineDeCaixaFechado(RecordingPresenter& apresentador)
    {
        int v = 0;
        {
            Tela pdv(dm);
            v = vender(pdv, QStringLiteral("2"), [] { TTelaVendaTeste::ApontarInternet(0); });
            apontarInternet();
        }
        EXPECT_TRUE(ultimaConclusao) << mensagens(apresentador).toStdString();
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("CONTIGENCIA"));
        apresentador.answer(true);  // "Confirma o fechamento do caixa...?"
        EXPECT_EQ(FecharCaixaDoOperador(dm), coluna(v, "ID_CAIXA").toInt());
        return v;
    }
    int estornosAguardando(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}});
    }
    // The office's "Transmitir" of the off-line document, which the authority denies (302).
    void reenviarDenegada(int v)
    {
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        try {
            EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).Reenviar(*TVendaNFCe::Ler(v)));
        } catch (const std::exception&) {
            // The authority's refusal is told as the engine's message.
        }
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
    }
};

} // namespace

// A denied sale whose refund waits (no register open when the resend met the denial), past the
// opening's bound of days so the user's next opening leaves it to the office. "F4 | Recuperar" on
// its row, with the authority answering and with the authority down, and "recuperar todas" on the
// "Denegado" tab: no money moves and nothing is asked. "F9 | Lançar no Caixa" asks where and
// hands it back once, into the register the user chose, telling the amount and the register.
TEST_F(EscritaPelaSituacaoEstorno, RecuperarNaoMoveODinheiroQueAguarda)
{
    prepararLoja();
    RecordingPresenter apresentador;
    const QDateTime agora = relogio.now();
    const int v = vendaOfflineDeCaixaFechado(apresentador);
    const int fechado = coluna(v, "ID_CAIXA").toInt();
    apresentador.clear();
    reenviarDenegada(v);
    EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("o estorno do seu pagamento aguarda caixa")))
        << mensagens(apresentador).toStdString();
    ASSERT_EQ(estornosAguardando(v), 1);
    const QStringList recebido{QStringLiteral("%1|DINHEIRO|21|0").arg(fechado)};
    ASSERT_EQ(movimentos(v), recebido);

    relogio.set(agora.addDays(TVendasAguardandoCaixa::DiasRecentes + 1));
    apresentador.clear();
    const int aberto = abrirCaixa(apresentador);
    ASSERT_EQ(movimentos(v), recebido) << "the opening leaves an old refund to the office";

    const struct
    {
        const char* nome;
        std::function<void()> recuperar;
    } casos[] = {
        {"com a SEFAZ", [&] { (void)TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).RecuperarNFCe(*TVendaNFCe::Ler(v)); }},
        {"sem a SEFAZ",
         [&] {
             autoridade->queda(TAutoridadeSimulada::TQueda::ConexaoRecusada);
             try {
                 (void)TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).RecuperarNFCe(*TVendaNFCe::Ler(v));
             } catch (const std::exception&) {
                 // The query's failure is told as the engine's message.
             }
             autoridade->restabelecer();
         }},
        {"recuperar todas", [&] { recuperarTodas(apresentador, TFiltroVendasNFCe::AbaDenegado); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        apresentador.clear();
        // A question here would fail the test: the presenter has no answer scripted but the
        // window's own "Deseja recuperar todas?".
        caso.recuperar();
        EXPECT_EQ(movimentos(v), recebido) << mensagens(apresentador).toStdString();
        EXPECT_EQ(estornosAguardando(v), 1);
        EXPECT_EQ(coluna(v, "STATUS"), QStringLiteral("DENEGADO"));
    }

    // F9 on the "Aguardando Caixa" row: asked, and handed back once where the user chose.
    apresentador.clear();
    apresentador.answer(true);  // "Lançar o estorno no caixa ..., aberto agora?"
    EXPECT_TRUE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).LancarNoCaixa(*TVendaNFCe::Ler(v)))
        << mensagens(apresentador).toStdString();
    EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("Lançar o estorno no caixa %1, aberto agora?").arg(aberto)))
        << mensagens(apresentador).toStdString();
    EXPECT_TRUE(mensagens(apresentador).contains(
        QStringLiteral("Estorno da venda %1 lançado no caixa %2. R$ 21,00 em dinheiro saíram do caixa %2.").arg(v).arg(aberto)))
        << mensagens(apresentador).toStdString();
    const QStringList estornado{recebido.first(), QStringLiteral("%1|DINHEIRO|0|21").arg(aberto)};
    EXPECT_EQ(movimentos(v), estornado);
    EXPECT_EQ(estornosAguardando(v), 0);
    apresentador.clear();
    EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).LancarNoCaixa(*TVendaNFCe::Ler(v)));
    EXPECT_EQ(movimentos(v), estornado);
    relogio.set(agora);
    conferirLedger();
}

// The office's resend meets the denial of a sale whose register has closed while the user has
// another open: asked "Lançar o estorno no caixa N, aberto agora?" once the denial committed.
// "Sim" hands the cash back from that register at once, told with its amount and register; "Não"
// leaves it waiting, told, for "F9 | Lançar no Caixa" or the next opening.
TEST_F(EscritaPelaSituacaoEstorno, DenegacaoPerguntaOndeLancarOEstorno)
{
    prepararLoja();
    RecordingPresenter apresentador;
    for (const bool sim : {true, false}) {
        SCOPED_TRACE(sim ? "Sim" : "Não");
        apresentador.clear();
        const int v = vendaOfflineDeCaixaFechado(apresentador);
        const int fechado = coluna(v, "ID_CAIXA").toInt();
        const int aberto = abrirCaixa(apresentador);
        const QStringList recebido{QStringLiteral("%1|DINHEIRO|21|0").arg(fechado)};
        ASSERT_EQ(movimentos(v), recebido);
        apresentador.clear();
        apresentador.answer(sim);  // "Lançar o estorno no caixa ..., aberto agora?"
        reenviarDenegada(v);
        EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("Lançar o estorno no caixa %1, aberto agora?").arg(aberto)))
            << mensagens(apresentador).toStdString();
        if (sim) {
            EXPECT_TRUE(mensagens(apresentador).contains(
                QStringLiteral("Estorno da venda %1 lançado no caixa %2. R$ 21,00 em dinheiro saíram do caixa %2.")
                    .arg(v)
                    .arg(aberto)))
                << mensagens(apresentador).toStdString();
            EXPECT_EQ(movimentos(v), (QStringList{recebido.first(), QStringLiteral("%1|DINHEIRO|0|21").arg(aberto)}));
            EXPECT_EQ(estornosAguardando(v), 0);
        } else {
            EXPECT_TRUE(mensagens(apresentador).contains(QStringLiteral("o estorno do seu pagamento aguarda caixa")))
                << mensagens(apresentador).toStdString();
            EXPECT_EQ(movimentos(v), recebido);
            EXPECT_EQ(estornosAguardando(v), 1);
        }
        conferirLedger();
    }
}

// The database and the program answer alike, situation by situation: a payment row (a title, a
// cheque, a card row) enters only a sale that takes payments (open at a counter, an NF-e draft);
// one leaves only such a sale, a sale waiting for the authority (given up, its payments
// discarded with it) or a sale that left force for good (its cancellation and its denial remove
// its open rows). The program's guard (TPagamentosVenda, through the receivables' own deletion)
// refuses exactly the sales the view VIEW_VENDAS_PAGAMENTOS says take none.
class EscritaPelaSituacaoTabela : public VendasFiscaisTeste
{
};

TEST_F(EscritaPelaSituacaoTabela, BancoEProgramaRecusamAsMesmasVendas)
{
    montar(1);
    using S = TSituacaoVenda::TSituacao;
    const struct
    {
        S situacao;
        const char* colunas;  // the state columns written
        const char* valores;  // and their values
        bool larga;           // a payment row may leave it
        bool estorno = false; // its refund waits (a row of ESTORNOS_AGUARDANDO_CAIXA)
    } casos[] = {
        {S::Rascunho, "TIPO_NF, STATUS", "'NFE', 'ABERTO'", true},
        {S::Aberta, "TIPO_NF, STATUS", "'NFCE', 'ABERTO'", true},
        {S::AguardandoSefaz, "TIPO_NF, STATUS", "'NFCE', 'AGUARDANDO_SEFAZ'", true},
        {S::NFeAutorizadaAFechar, "TIPO_NF, STATUS, NFE_SITUACAOCODIGO", "'NFE', 'TRANSMITIDO', '100'", false},
        {S::NFeFechada, "TIPO_NF, STATUS, NFE_SITUACAOCODIGO", "'NFE', 'FECHADO', '100'", false},
        {S::NFCeAutorizada, "TIPO_NF, STATUS, NFE_TRANSMITIDO", "'NFCE', 'TRANSMITIDO', 'SIM'", false},
        {S::NFCeContingencia, "TIPO_NF, STATUS, NFE_TRANSMITIDO", "'NFCE', 'CONTIGENCIA', 'OFFLINE'", false},
        {S::Faturada, "TIPO_NF, STATUS, NFE_TRANSMITIDO", "'PDV', 'FATURADO', 'NAO'", false},
        {S::Denegada, "TIPO_NF, STATUS, NFE_SITUACAOCODIGO", "'NFCE', 'DENEGADO', '302'", true},
        {S::CanceladaAutorizada, "TIPO_NF, STATUS, OPERACAO, NFE_TRANSMITIDO", "'NFCE', 'CANCELADO', 'CANCELADO', 'SIM'",
         true},
        {S::Cancelada, "TIPO_NF, STATUS, OPERACAO", "'PDV', 'CANCELADO', 'CANCELADO'", true},
        // A sale that left force whose refund waits takes nothing; its finishing step removes its
        // card rows and cancels its titles.
        {S::DenegadaEstornoAguardando, "TIPO_NF, STATUS, NFE_SITUACAOCODIGO", "'NFCE', 'DENEGADO', '302'", true, true},
        {S::CanceladaAutorizadaEstornoAguardando, "TIPO_NF, STATUS, OPERACAO, NFE_TRANSMITIDO",
         "'NFCE', 'CANCELADO', 'CANCELADO', 'SIM'", true, true},
        {S::CanceladaEstornoAguardando, "TIPO_NF, STATUS, OPERACAO", "'PDV', 'CANCELADO', 'CANCELADO'", true, true},
        {S::Inutilizada, "TIPO_NF, STATUS, NFE_SITUACAOCODIGO", "'NFCE', 'FECHADO', 'I'", false},
        {S::Outra, "TIPO_NF, STATUS", "'NFCE', 'FINALIZADA'", false},
    };
    int v = 900000;
    for (const auto& caso : casos) {
        const TSituacaoVenda::TRespostas& r = TSituacaoVenda::Respostas(caso.situacao);
        SCOPED_TRACE(r.Codigo);
        ++v;
        // Its rows as an older version left them (written before the sale's row, which they
        // name: no sale yet, no payment of one), then the sale in its state.
        executar(QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, ESPECIE, VALOR, QUITADO) VALUES "
                                "(1, :V, 'CREDITOLOJA', 5, 'NAO')"),
                 {{"V", v}});
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, ESPECIE, VALOR, QUITADO) VALUES "
                                "(1, :V, 'CARTAO DEBITO', 5, 'NAO')"),
                 {{"V", v}});
        executar(QStringLiteral("INSERT INTO VENDAS (CODIGO, EMPRESA, NOME_TERMINAL, %1) VALUES (:V, 1, 'CAIXA-01', %2)")
                     .arg(QString::fromLatin1(caso.colunas), QString::fromLatin1(caso.valores)),
                 {{"V", v}});
        if (caso.estorno)
            executar(QStringLiteral("INSERT INTO ESTORNOS_AGUARDANDO_CAIXA (ID_VENDA, EMPRESA, ID_USUARIO, DATA) "
                                    "VALUES (:V, 1, 1, CURRENT_TIMESTAMP)"),
                     {{"V", v}});
        ASSERT_EQ(TSituacaoVenda::Classificar(TSituacaoVenda::Ler(dm.DBConexao, v)), caso.situacao);
        const bool toma = TPagamentosVenda::TomaPagamentos(caso.situacao);
        EXPECT_EQ(valor(QStringLiteral("SELECT TOMA_PAGAMENTOS || '|' || LARGA_PAGAMENTOS || '|' || SITUACAO FROM "
                                       "VIEW_VENDAS_PAGAMENTOS WHERE CODIGO = :V"),
                        {{"V", v}}),
                  QStringLiteral("%1|%2|%3")
                      .arg(toma ? QStringLiteral("SIM") : QStringLiteral("NAO"))
                      .arg(caso.larga ? QStringLiteral("SIM") : QStringLiteral("NAO"))
                      .arg(QString::fromLatin1(r.Codigo)));
        const auto aceito = [&](const char* sql) {
            try {
                executar(QString::fromLatin1(sql), {{"V", v}});
                return true;
            } catch (const std::exception& e) {
                // The sale's situation as it stands (a finished refund moved it on).
                const char* agora = TSituacaoVenda::Respostas(TSituacaoVenda::Ler(dm.DBConexao, v)).Descricao;
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
                    QStringLiteral("A venda %1 não recebe mais pagamentos (%2)").arg(v).arg(QString::fromUtf8(agora))))
                    << e.what();
                return false;
            }
        };
        EXPECT_EQ(aceito("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, ESPECIE, VALOR, QUITADO) VALUES "
                         "(1, :V, 'CHEQUE', 7, 'NAO')"),
                  toma);
        EXPECT_EQ(aceito("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, ESPECIE, VALOR, QUITADO) VALUES "
                         "(1, :V, 'CARTAO CREDITO', 7, 'NAO')"),
                  toma);
        // The program's own deletion of the sale's titles asks the same, and writes nothing when
        // refused.
        const int titulos = valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V"), {{"V", v}});
        bool excluiu = true;
        try {
            TRecebiveisVenda(dm).ExcluirReceber(v);
        } catch (const InvalidOperationError& e) {
            excluiu = false;
            EXPECT_EQ(e.mensagem(), TPagamentosVenda::Mensagem(v, TSituacaoVenda::Ler(dm.DBConexao, v)));
        }
        EXPECT_EQ(excluiu, toma);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V"), {{"V", v}}),
                  toma ? 0 : titulos);
        if (caso.estorno) {
            // The refund's own step (a cancellation's finishing, an opening, "Lançar no Caixa")
            // removes the open card row and cancels the open title: no payment taken, let through.
            EXPECT_EQ(TVendasAguardandoCaixa(dm).Estornar(v, 0), TVendasAguardandoCaixa::TResultado::Lancada);
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :V"), {{"V", v}}), 0);
            EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND "
                                                  "QUITADO = 'CENCELADO'"),
                                   {{"V", v}}),
                      titulos);
        }
        EXPECT_EQ(aceito("DELETE FROM FIN_CTARECEBER WHERE IDVENDA = :V"), caso.larga);
        EXPECT_EQ(aceito("DELETE FROM FIN_CARTAO WHERE IDVENDA = :V"), caso.larga);
        // A partial settlement's remainder carrying the sale enters and leaves whatever the sale.
        EXPECT_TRUE(aceito("INSERT INTO FIN_CTARECEBER (EMPRESA, IDVENDA, VALOR, QUITADO, COMPLEMENTAR) VALUES "
                           "(1, :V, 3, 'NAO', 'SIM')"));
        EXPECT_TRUE(aceito("DELETE FROM FIN_CTARECEBER WHERE IDVENDA = :V AND COMPLEMENTAR = 'SIM'"));
        // Nor does a row move into it, or out of it, unless it takes or lets go of payments.
        executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR) VALUES (1, NULL, 2)"));
        EXPECT_EQ(aceito("UPDATE FIN_CARTAO SET IDVENDA = :V WHERE IDVENDA IS NULL AND VALOR = 2"), toma);
        executar(QStringLiteral("DELETE FROM FIN_CARTAO WHERE IDVENDA IS NULL AND VALOR = 2"));
    }
    // A row naming no sale at all is no sale's payment.
    EXPECT_NO_THROW(executar(QStringLiteral("INSERT INTO FIN_CARTAO (EMPRESA, IDVENDA, VALOR) VALUES (1, 987654, 1)")));
}
