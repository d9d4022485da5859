// Money back by every branch it came in, in one table. A counter sale of 300,00 paid each way
// money comes into a sale (cash with change, card, PIX, cheque, store credit, a down payment in
// cash, a card beside the store credit, mixed) through the payment screen's and its dialogs'
// logic, then cancelled from the office's NFC-e list with its register still open or already
// closed, in the list's own driver killed with SIGKILL between the record and the money:
// - a non-fiscal sale, cancelled whole in one transaction, killed with its money written and not
//   committed: nothing of it stands, and "Cancelar" again cancels it once;
// - an NFC-e cancelled at the simulated authority, killed once its record and then its stock,
//   order and titles committed, before the money's step began: those stand, nothing of the money
//   moved, and the money waits, finished once by the user's key ("F9 | Lançar no Caixa" with the
//   sale's register still open, the next register opening when it had closed).
// Each amount lands back once, in the register or account it came into, of its kind; the
// register's drawer (its closing, F7 and the cash book), the bank account, the statement and the
// customer register agree to the cent before, between and after.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "finance/caixa/TFrmCaixaLogica.h"
#include "finance/receber/relatorios/TRelatoriosReceber.h"
#include "fiscal/manutencao/TCancelamentoVendaNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"
#include "pos/recibos/TResumoCaixa.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/ProgramaDriver.h"

namespace {

// One key of the payment screen and what its dialog is given.
struct Passo
{
    enum TTipo { Dinheiro, Debito, Credito, PIX, Cheque, Crediario, Entrada } tipo;
    const char* valor = nullptr;   // the amount typed (cash, cards, PIX) or the cheque's
};

// One way money came in.
struct EntradaVenda
{
    const char* nome;
    QList<Passo> passos;
    // What the sale put in: the drawer's cash kept, the PIX account's credit, what the statement
    // counts of the sale's titles (store credit and cheques) and the down payment received with it.
    const char* dinheiro;
    const char* pix;
    const char* titulos;
    const char* entrada;
};

struct CasoEstorno
{
    EntradaVenda como;
    bool fiscal;       // an NFC-e cancelled at the authority, else a non-fiscal sale
    bool caixaFechado; // the sale's register closed before the cancellation
    std::string nome;
};

void PrintTo(const CasoEstorno& c, std::ostream* os)
{
    *os << c.nome;
}

class NadaPresoNaEsperaEstornos : public TodaVendaContada, public testing::WithParamInterface<CasoEstorno>
{
protected:
    static constexpr int ContaPix = 41;

    void montar()
    {
        relogio.set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        montarLojaDoMes();
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE,"
                                " CTA_CORRENTE_DIG, NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO) VALUES (:C, 1, 341,"
                                " '0001', '12345', '6', 'LOJA', 1000, 1000, 'SIM')"),
                 {{"C", ContaPix}});
        empresaColunas({{QStringLiteral("PIX_IDBANCO"), ContaPix},
                        {QStringLiteral("PIX_CHAVE"), QStringLiteral("loja@exemplo.com.br")}});
        // The store credit on 0/30/60: its first instalment, due on the sale's date, the down
        // payment. The cards settle in 30 days.
        formaEntrada = valorInteiro(QStringLiteral("INSERT INTO CAD_FORMAPAGTO (NOME, ATIVO, TIPO_PAGAMENTO) VALUES "
                                                   "('CREDIARIO 0/30/60', 'SIM', 'FPCREDITOLOJA') RETURNING CODIGO"));
        for (const int dias : {0, 30, 60})
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"),
                     {{"F", formaEntrada}, {"D", dias}});
        for (const char* tipo : {"FPCARTAODEBITO", "FPCARTAOCREDITO"})
            executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, 30)"),
                     {{"F", formaPagamento(QString::fromLatin1(tipo))}});
        produto({{QStringLiteral("ID_CSOSN_ICMS"), 102},
                 {QStringLiteral("ID_CST_PIS"), 49},
                 {QStringLiteral("ID_CST_COFINS"), 49},
                 {QStringLiteral("REFERENCIA"), QStringLiteral("P3")},
                 {QStringLiteral("DESCRICAO"), QStringLiteral("CESTA P3")},
                 {QStringLiteral("PRC_VENDA"), moeda("100")},
                 {QStringLiteral("ESTOQUESALDO"), moeda("1000")},
                 {QStringLiteral("CFOP_DENTRO_ESTADO"), 5102},
                 {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                                "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    }

    // F5 of the sale screen on the payment screen's logic, each key pressed in order with its
    // dialog's real logic.
    void pagar(const QList<Passo>& passos)
    {
        balcao->Dialogos.Pagamento = [this, passos](int idVenda) -> std::optional<TFrmPDVLogica::TPagamento> {
            TFrmPgtoPDVLogica pg(dm);
            const Passo* atual = nullptr;
            pg.Dialogos.Recebimento = [&](const QString&, bool, const QString&, Currency) {
                return std::optional<Currency>(dinheiro(atual->valor));
            };
            pg.Dialogos.Parcelas = [&](Currency valor, int id) {
                TFrmGeraParcelasPDVLogica d(dm);
                d.FValorReceber = valor;
                d.FIDVenda = id;
                d.AoExibir();
                d.DefinirCliente(cliente());
                d.DefinirFormaPagto(atual->tipo == Passo::Entrada ? formaEntrada : formaDuasParcelas);
                d.GerarParcelas();
                EXPECT_TRUE(d.Gravar()) << mensagens().messages().last().text.toStdString();
                d.AoFechar();
                return d.NomeFormaPagto();
            };
            pg.Dialogos.Cartao = [&](Currency valor, int id, const QString& tipo) {
                TFrmGerarParcelaCartaoLogica d(dm);
                d.FIDVenda = id;
                d.FValorReceber = valor;
                d.FTipo = tipo;
                d.AoExibir();
                d.IDFormaPagto = formaPagamento(tipo == u"DEBITO" ? QStringLiteral("FPCARTAODEBITO")
                                                                  : QStringLiteral("FPCARTAOCREDITO"));
                d.NSU = QStringLiteral("4242");
                EXPECT_TRUE(d.Parcelar()) << mensagens().messages().last().text.toStdString();
                EXPECT_TRUE(d.Gravar());
            };
            pg.Dialogos.Cheque = [&](Currency receber, int id) {
                TFrmReceberChequePDVLogica d(dm);
                d.FIDVenda = id;
                d.FValorReceber = receber;
                d.AoExibir();
                TChequeDigitado c;
                c.CHQ_BANCO = QStringLiteral("001");
                c.DOCUMENTO = QStringLiteral("000777");
                c.CHQ_EMITENTE = QStringLiteral("CLIENTE TESTE");
                c.VENCIMENTO = QDate(2026, 3, 30);
                c.VALOR = dinheiro(atual->valor);
                EXPECT_TRUE(d.AdicionarCheque(c));
                EXPECT_TRUE(d.Gravar());
            };
            pg.Dialogos.PIX = [](int, const QString&, Currency) { return true; };
            pg.Carregar(idVenda);
            for (const Passo& p : passos) {
                atual = &p;
                switch (p.tipo) {
                case Passo::Dinheiro: pg.ReceberDinheiro(); break;
                case Passo::Debito: pg.ReceberDebito(); break;
                case Passo::Credito: pg.ReceberCredito(); break;
                case Passo::PIX: pg.PagarPIX(); break;
                case Passo::Cheque: pg.ReceberCheque(); break;
                case Passo::Crediario:
                case Passo::Entrada: pg.ReceberParcelado(); break;
                }
            }
            pg.ConcluirPagamento();
            EXPECT_EQ(pg.Resultado, TFrmPgtoPDVLogica::TResultado::Concluida);
            return TFrmPDVLogica::PagamentoDe(pg);
        };
    }

    int vender(const QList<Passo>& passos)
    {
        pagar(passos);
        balcao->NovaVenda();
        balcao->AlterarTexto(QStringLiteral("3"));
        EXPECT_TRUE(balcao->InformarQuantidade());
        balcao->AlterarTexto(QStringLiteral("P3"));
        EXPECT_TRUE(balcao->AdicionarItem());
        const int venda = balcao->VendaID();
        EXPECT_TRUE(balcao->ConcluirVenda()) << erros.join(u'|').toStdString();
        return venda;
    }

    // "Abrir Caixa" of the session's user with a zero opening balance, as Shift+A opens it (it
    // hands back what waits for the user's register).
    int abrirCaixa()
    {
        TfrmAberturaCaixaLogica abertura(dm);
        abertura.AoCriar();
        abertura.CarregarCaixasAbertos();
        mensagens().answer(true); // "Confirma a abertura do caixa...?"
        EXPECT_TRUE(abertura.AbrirCaixa()) << textos().toStdString();
        return abertura.IDCaixa();
    }
    QString textos()
    {
        QStringList t;
        for (const RecordingPresenter::Call& c : mensagens().messages())
            t << c.text;
        return t.join(QStringLiteral(" | "));
    }

    // Every reader of the money, each as its window reads it; the drawer's those of the user's
    // register open now (all 0 with none open).
    struct TLeitura
    {
        Currency Gaveta;          // the closing's drawer ("Dinheiro" less the withdrawals)
        Currency GavetaF7;        // F7's "TOTAL DA GAVETA"
        Currency GavetaLivro;     // the cash book's "Dinheiro"
        Currency Banco;           // the PIX account's balance
        Currency BancoMovimentos; // what its movements add up to
        Currency ExtratoReceber;  // the statement: "A Receber", "Valor Pago:", "Saldo a Receber:"
        Currency ExtratoPago;
        Currency ExtratoSaldo;
        Currency CadastroReceber; // the customer register: "A Receber", "Recebidos", "Saldo a Receber"
        Currency CadastroPago;
        Currency CadastroSaldo;
        Currency CartoesAbertos;  // the sale's card receivables still to come from the card company
    };
    // The closing's "Carregar Dados" first hands back what waits for its register while it is
    // open (a cancelled sale's refund among it): `fechamento` false leaves the closing unread.
    TLeitura ler(int venda, bool fechamento = true)
    {
        TLeitura l;
        const int caixa = caixaDaEmpresa(1);
        if (caixa > 0 && fechamento) {
            TFrmFechamentoCaixaLogica f(dm);
            f.AoCriar();
            f.LimparCampos();
            f.CarregarDados();
            l.Gaveta = f.Dinheiro - f.TotalSaidas;
        }
        if (caixa > 0) {
            // F7 of the sale screen: the summary of the user's open register.
            TResumoCaixa::TFiltro filtro;
            filtro.IDEmpresa = 1;
            filtro.IDCaixa = caixa;
            filtro.IDUsuario = 7;
            for (const QString& linha : TResumoCaixa(dm.DBConexao).Linhas(filtro))
                if (linha.startsWith(QStringLiteral("TOTAL DA GAVETA")))
                    l.GavetaF7 = Currency::fromText(linha.mid(51).trimmed());
            TFrmCaixaLogica livro(dm.DBConexao);
            livro.Empresa = 1;
            livro.Caixa = caixa;
            livro.AtualizarValoresCaixa();
            l.GavetaLivro = Currency::fromText(livro.TextosTotais().Dinheiro);
        }
        l.Banco = valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :C"), {{"C", ContaPix}});
        l.BancoMovimentos =
            valorDinheiro(QStringLiteral("SELECT 1000 + COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM "
                                         "CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = :C AND EFETIVADO = 'SIM'"),
                          {{"C", ContaPix}});
        TFiltrosRelReceber filtros;
        filtros.DataIni = QDate(2026, 3, 1);
        filtros.DataFim = QDate(2026, 3, 31);
        filtros.AgruparIndex = 1;
        filtros.OrdemDados = OrdemDadosReceber(1);
        QueryModel extrato(dm.DBConexao);
        extrato.setQuery(SqlRelatorioReceber(filtros, TTipoRelReceber::Extrato));
        VincularRelatorioReceber(extrato, filtros, 1);
        extrato.refresh();
        const TTotaisRelReceber t = TotaisRelReceber(extrato);
        l.ExtratoReceber = t.AReceber;
        l.ExtratoPago = t.Pago;
        l.ExtratoSaldo = t.Saldo;
        TFrmCadClientesLogica clientes(dm.DBConexao);
        clientes.AtualizarHistorico(1, cliente());
        l.CadastroReceber = clientes.Totais().Receber;
        l.CadastroPago = clientes.Totais().Pago;
        l.CadastroSaldo = clientes.Totais().Saldo;
        l.CartoesAbertos = valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CARTAO WHERE IDVENDA = :V "
                                                        "AND COALESCE(QUITADO, 'NAO') <> 'SIM'"),
                                         {{"V", venda}});
        return l;
    }
    // The readers of the drawer agree with each other, and the account's balance with its
    // movements.
    static void concordam(const TLeitura& l, bool fechamento = true)
    {
        if (fechamento) {
            EXPECT_EQ(l.GavetaF7, l.Gaveta);
        }
        EXPECT_EQ(l.GavetaLivro, l.GavetaF7);
        EXPECT_EQ(l.BancoMovimentos, l.Banco);
        EXPECT_EQ(l.ExtratoSaldo, l.ExtratoReceber - l.ExtratoPago);
        EXPECT_EQ(l.CadastroSaldo, l.CadastroReceber - l.CadastroPago);
    }
    // The sale's money in force in one register, "ESPECIE=net" (zero kinds left out).
    QStringList noCaixa(int venda, int caixa)
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT TRIM(ESPECIE) || '=' || SUM(VLR_CREDITO - VLR_DEBITO) FROM "
                                             "CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND ID_CAIXA = :C AND ESTORNADO = 'NAO' "
                                             "AND STATUS_MOVIMENTO = 'ATIVO' GROUP BY ESPECIE HAVING "
                                             "SUM(VLR_CREDITO - VLR_DEBITO) <> 0 ORDER BY 1"));
        q.param(QStringLiteral("V")).setInteger(venda);
        q.param(QStringLiteral("C")).setInteger(caixa);
        QStringList r;
        for (q.open(); !q.eof(); q.next())
            r << q.field(0).asString();
        return r;
    }
    int estornosEntregues(int venda)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V "
                                           "AND TIPO_MOVIMENTO = 'ESTORNO VENDA'"),
                            {{"V", venda}});
    }
    int aguardando(int venda)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"),
                            {{"V", venda}});
    }

    int formaEntrada = 0;
};

TEST_P(NadaPresoNaEsperaEstornos, EachWayInGoesBackOnceTheWayItCame)
{
    const CasoEstorno& caso = GetParam();
    montar();
    if (HasFatalFailure())
        return;
    abrirBalcao(caso.fiscal);
    if (HasFatalFailure())
        return;
    const TLeitura vazio = ler(0);
    concordam(vazio);
    const int venda = vender(caso.como.passos);
    ASSERT_GT(venda, 0);
    ASSERT_EQ(coluna(venda, "STATUS"), caso.fiscal ? QStringLiteral("TRANSMITIDO") : QStringLiteral("FATURADO"));
    const int caixaDaVenda = coluna(venda, "ID_CAIXA").toInt();
    const Currency dinheiroVenda = dinheiro(caso.como.dinheiro);
    const Currency pixVenda = dinheiro(caso.como.pix);
    const Currency titulos = dinheiro(caso.como.titulos);
    const Currency entrada = dinheiro(caso.como.entrada);

    // Before: the drawer holds the sale's cash, the account its PIX, the statement and the
    // customer register its titles (the down payment received), every reader agreeing.
    const TLeitura antes = ler(venda);
    concordam(antes);
    EXPECT_EQ(antes.Gaveta, vazio.Gaveta + dinheiroVenda);
    EXPECT_EQ(antes.Banco, vazio.Banco + pixVenda);
    EXPECT_EQ(antes.ExtratoReceber, vazio.ExtratoReceber + titulos);
    EXPECT_EQ(antes.ExtratoPago, vazio.ExtratoPago + entrada);
    EXPECT_EQ(antes.CadastroPago, vazio.CadastroPago + entrada);
    const QStringList noCaixaDaVenda = noCaixa(venda, caixaDaVenda);
    balcao.reset();
    servicoBalcao.reset();

    if (caso.caixaFechado) {
        mensagens().answer(true); // "Confirma o fechamento do caixa ...?"
        ASSERT_EQ(FecharCaixaDoOperador(dm), caixaDaVenda) << textos().toStdString();
        // A non-fiscal sale hands its cash back from the user's register open now: the user opens
        // one first (the cancellation refuses otherwise). An NFC-e's refund waits for it.
        if (!caso.fiscal) {
            ASSERT_GT(abrirCaixa(), 0);
        }
    }
    const TLeitura antesDoCancelamento = ler(venda);
    concordam(antesDoCancelamento);

    // The office list's "Cancelar" in its driver, killed with SIGKILL: a non-fiscal sale with its
    // money written, not committed; an NFC-e once its stock, order and titles committed, before
    // its money's step.
    const char* passo = caso.fiscal ? TCancelamentoRegistrado::PassoConcluido : TCancelamentoVendaNFCe::PassoReceber;
    const ConnectionParams params = banco.banco().params();
    dm.DBConexao.close(); // the driver attaches to the embedded file alone
    {
        const QStringList argumentos{caso.fiscal ? QStringLiteral("cancelarlista") : QStringLiteral("cancelarvenda"),
                                     QStringLiteral("7"), QString::number(venda), QStringLiteral("CAIXA-01")};
        ProgramaDriver lista(QStringLiteral(ZAVO_FISCAL_CARGA), params,
                             argumentos + QStringList{QStringLiteral("--parar-em"), QString::fromLatin1(passo)});
        const bool parou = lista.esperarParada(QString::fromLatin1(passo));
        lista.matar();
        dm.DBConexao.open(params);
        ASSERT_TRUE(parou) << lista.terminar().join(u'\n').toStdString();
    }

    // Between: the money moved nothing; the drawer's readers and the account read as before. (The
    // closing's load is a key that finishes a waiting refund: left unread while one waits.)
    const TLeitura entre = ler(venda, !caso.fiscal);
    concordam(entre, !caso.fiscal);
    EXPECT_EQ(entre.GavetaF7, antesDoCancelamento.GavetaF7);
    EXPECT_EQ(entre.Banco, antesDoCancelamento.Banco);
    EXPECT_EQ(entre.CartoesAbertos, antesDoCancelamento.CartoesAbertos);
    EXPECT_EQ(estornosEntregues(venda), 0);
    EXPECT_EQ(noCaixa(venda, caixaDaVenda), noCaixaDaVenda);
    mensagens().clear();
    if (!caso.fiscal) {
        // Nothing of the non-fiscal cancellation stands: the sale, its titles and cards as they
        // were. "Cancelar" again cancels it, once.
        EXPECT_EQ(coluna(venda, "OPERACAO"), QStringLiteral("SAIDA"));
        EXPECT_EQ(entre.ExtratoReceber, antesDoCancelamento.ExtratoReceber);
        EXPECT_EQ(entre.CadastroPago, antesDoCancelamento.CadastroPago);
        EXPECT_EQ(entre.CartoesAbertos, antesDoCancelamento.CartoesAbertos);
        EXPECT_EQ(aguardando(venda), 0);
        ASSERT_TRUE(cancelarNaLista(TListaNFCe::Escritorio, venda)) << textos().toStdString();
    } else {
        // The authority's cancellation is recorded and its stock, order and titles committed: the
        // product is back and no title of the sale is owed. The money alone waits.
        ASSERT_EQ(coluna(venda, "STATUS"), QStringLiteral("CANCELADO"));
        ASSERT_EQ(aguardando(venda), 1);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V "
                                              "AND CANCELAMENTO_A_CONCLUIR = 'SIM'"),
                               {{"V", venda}}),
                  0);
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE REFERENCIA = 'P3'")),
                  dinheiro("1000"));
        EXPECT_EQ(entre.ExtratoReceber, vazio.ExtratoReceber);
        EXPECT_EQ(entre.CadastroReceber, vazio.CadastroReceber);
        if (caso.caixaFechado) {
            // The user's next register opening finishes it.
            const int aberto = abrirCaixa();
            ASSERT_GT(aberto, 0);
            EXPECT_TRUE(textos().contains(QStringLiteral("(vendas %1)").arg(venda))) << textos().toStdString();
        } else {
            // "F9 | Lançar no Caixa" on the "Aguardando Caixa" row finishes it.
            TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
            lista.MostrarSituacao = [](const QString&) {};
            const auto linha = TVendaNFCe::Ler(venda);
            ASSERT_TRUE(linha);
            mensagens().answer(true); // "Lançar o estorno no caixa N, aberto agora?"
            EXPECT_TRUE(lista.LancarNoCaixa(*linha)) << textos().toStdString();
        }
        // Pressed again, the key finds nothing waiting and moves nothing.
        mensagens().clear();
        const auto deNovo = TVendaNFCe::Ler(venda);
        ASSERT_TRUE(deNovo);
        EXPECT_FALSE(TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).LancarNoCaixa(*deNovo));
        EXPECT_TRUE(textos().contains(QStringLiteral("não aguarda caixa"))) << textos().toStdString();
    }
    ASSERT_EQ(coluna(venda, "OPERACAO"), QStringLiteral("CANCELADO"));
    EXPECT_EQ(aguardando(venda), 0);

    // After: each amount back once, where it came in. The drawer open now gave back the sale's
    // cash (its own movements reversed while it was open; a debit of the register open now when
    // its register had closed, once); the account its PIX; the card company owes nothing; every
    // title of the sale cancelled; the readers agree.
    const TLeitura depois = ler(venda);
    concordam(depois);
    // A register opened since holds nothing else; the sale's own register, open, is as it was.
    EXPECT_EQ(depois.Gaveta, caso.caixaFechado ? Currency() - dinheiroVenda : vazio.Gaveta);
    EXPECT_EQ(depois.Banco, vazio.Banco);
    EXPECT_EQ(depois.ExtratoReceber, vazio.ExtratoReceber);
    EXPECT_EQ(depois.ExtratoPago, vazio.ExtratoPago);
    EXPECT_EQ(depois.CadastroReceber, vazio.CadastroReceber);
    EXPECT_EQ(depois.CadastroPago, vazio.CadastroPago);
    EXPECT_EQ(depois.CartoesAbertos, Currency());
    EXPECT_EQ(estornosEntregues(venda), caso.caixaFechado && dinheiroVenda > Currency() ? 1 : 0);
    if (caso.caixaFechado) {
        // The closed register keeps what it counted; the cash left from the one open now.
        EXPECT_EQ(noCaixa(venda, caixaDaVenda), noCaixaDaVenda);
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO WHERE "
                                               "ID_VENDA = :V AND ID_CAIXA = :C AND TIPO_MOVIMENTO = 'ESTORNO VENDA'"),
                                {{"V", venda}, {"C", caixaDaEmpresa(1)}}),
                  dinheiroVenda);
    } else {
        EXPECT_TRUE(noCaixa(venda, caixaDaVenda).isEmpty()) << noCaixa(venda, caixaDaVenda).join(u',').toStdString();
    }
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                                          "AND COALESCE(QUITADO, 'NAO') <> 'CENCELADO'"),
                           {{"V", venda}}),
              0);
}

using P = Passo;

// Each way in, with the register open and closed, non-fiscal and as an NFC-e. "Cartão ao lado do
// crediário" is the store credit's first part paid by card: the payment screen records it as the
// card it is (the down payment it calls a down payment is the store credit's own instalment due
// on the sale's date, which it takes as cash).
std::vector<CasoEstorno> Casos()
{
    const QList<EntradaVenda> entradas{
        {"DinheiroComTroco", {{P::Dinheiro, "350"}}, "300", "0", "0", "0"},
        {"Cartao", {{P::Credito, "300"}}, "0", "0", "0", "0"},
        {"Pix", {{P::PIX, "300"}}, "0", "300", "0", "0"},
        {"Cheque", {{P::Cheque, "300"}}, "0", "0", "300", "0"},
        {"Crediario", {{P::Crediario}}, "0", "0", "300", "0"},
        {"EntradaEmDinheiro", {{P::Entrada}}, "100", "0", "300", "100"},
        {"CartaoAoLadoDoCrediario", {{P::Credito, "100"}, {P::Crediario}}, "0", "0", "200", "0"},
        {"Misto", {{P::PIX, "50"}, {P::Debito, "50"}, {P::Cheque, "50"}, {P::Dinheiro, "80"}, {P::Crediario}},
         "80", "50", "120", "0"},
    };
    std::vector<CasoEstorno> casos;
    for (const EntradaVenda& e : entradas)
        for (const bool fiscal : {false, true})
            for (const bool fechado : {false, true})
                casos.push_back({e, fiscal, fechado,
                                 std::string(e.nome) + (fiscal ? "NFCe" : "NaoFiscal") +
                                     (fechado ? "CaixaFechado" : "CaixaAberto")});
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Entradas, NadaPresoNaEsperaEstornos, testing::ValuesIn(Casos()),
                         [](const testing::TestParamInfo<CasoEstorno>& p) { return p.param.nome; });

} // namespace
