// Money back by every branch it came in, in one table. A counter sale of 300,00 paid each way
// money comes into a sale (cash with change, card, PIX, cheque, store credit, a down payment in
// cash, mixed) through the payment screen's and its dialogs' logic, then cancelled by the NFC-e
// list with its register still open or already closed (the cash then handed back from the
// register open now): a non-fiscal sale in one transaction, an NFC-e with the run stopped right
// after the authority's cancellation was recorded (as a kill there leaves it) and finished by the
// list's "Lançar no Caixa". Each amount lands back once, in the register or account it came into,
// of its kind; the register's drawer (its closing, F7 and the cash book), the bank account, the
// statement and the customer register agree to the cent before and after.

#include <optional>

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "finance/caixa/TFrmCaixaLogica.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/Query.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Errors.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmGerarParcelaCartaoLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "pos/pagamento/TFrmReceberChequePDVLogica.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"
#include "tests/support/FechamentoCaixa.h"

namespace {

// One key of the payment screen and what its dialog is given.
struct Passo
{
    enum TTipo { Dinheiro, Debito, Credito, PIX, Cheque, Crediario, Entrada } tipo;
    const char* valor = nullptr;   // the amount typed (cash, cards, PIX) or the cheque's
};

struct CasoEstorno
{
    const char* nome;
    QList<Passo> passos;
    bool fiscal;            // an NFC-e, its run stopped after the cancellation's record
    bool caixaFechado;      // the sale's register closed before the cancellation
    // What the sale put in: the drawer's cash kept, the PIX account's credit.
    const char* dinheiro;
    const char* pix;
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

    // Every reader of the money, each as its window reads it.
    struct TLeitura
    {
        Currency Gaveta;          // the open register's drawer by its closing ("Dinheiro"); zero unread
        Currency GavetaF7;        // F7's "TOTAL DA GAVETA"
        Currency GavetaLivro;     // the cash book's "Dinheiro"
        Currency Banco;           // the PIX account's balance
        Currency BancoMovimentos; // what its movements add up to
        QString Extrato;          // the statement: "A Receber|Valor Pago:|Saldo a Receber:"
        QString Cadastro;         // the customer register
        Currency CartoesAbertos;  // the sale's card receivables still to come from the card company
    };
    // The closing's "Carregar Dados" first hands back what waits for its register while it is
    // open (a cancelled sale's refund among it): `fechamento` false leaves the closing unread.
    TLeitura ler(int venda, bool fechamento = true)
    {
        TLeitura l;
        const int caixa = caixaDaEmpresa(1);
        if (fechamento) {
            TFrmFechamentoCaixaLogica f(dm);
            f.AoCriar();
            f.LimparCampos();
            f.CarregarDados();
            l.Gaveta = f.Dinheiro - f.TotalSaidas;
        }
        for (const QString& linha : balcao->GerarResumoCaixa())
            if (linha.startsWith(QStringLiteral("TOTAL DA GAVETA")))
                l.GavetaF7 = Currency::fromText(linha.mid(51).trimmed());
        TFrmCaixaLogica livro(dm.DBConexao);
        livro.Empresa = 1;
        livro.Caixa = caixa;
        livro.AtualizarValoresCaixa();
        l.GavetaLivro = Currency::fromText(livro.TextosTotais().Dinheiro);
        l.Banco = valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :C"), {{"C", ContaPix}});
        l.BancoMovimentos =
            valorDinheiro(QStringLiteral("SELECT 1000 + COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM "
                                         "CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = :C AND EFETIVADO = 'SIM'"),
                          {{"C", ContaPix}});
        const TReceberDoCliente receber = receberDoCliente();
        l.Extrato = receber.Extrato;
        l.Cadastro = receber.Cadastro;
        l.CartoesAbertos = valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CARTAO WHERE IDVENDA = :V "
                                                        "AND COALESCE(QUITADO, 'NAO') <> 'SIM'"),
                                         {{"V", venda}});
        return l;
    }
    // The sale's money in force of each kind over every register, "ESPECIE=net" (zero kinds left
    // out), and the refunds handed back for it.
    QStringList noCaixa(int venda)
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT TRIM(ESPECIE) || '=' || SUM(VLR_CREDITO - VLR_DEBITO) FROM "
                                             "CAIXA_MOVIMENTO WHERE ID_VENDA = :V AND ESTORNADO = 'NAO' AND "
                                             "STATUS_MOVIMENTO = 'ATIVO' GROUP BY ESPECIE HAVING "
                                             "SUM(VLR_CREDITO - VLR_DEBITO) <> 0 ORDER BY 1"));
        q.param(QStringLiteral("V")).setInteger(venda);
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
    const int venda = vender(caso.passos);
    ASSERT_GT(venda, 0);
    const Currency dinheiroVenda = dinheiro(caso.dinheiro);
    const Currency pixVenda = dinheiro(caso.pix);

    // Before: the drawer holds the sale's cash, the account its PIX, every reader agreeing.
    const TLeitura antes = ler(venda);
    EXPECT_EQ(antes.Gaveta, vazio.Gaveta + dinheiroVenda);
    EXPECT_EQ(antes.GavetaF7, antes.Gaveta);
    EXPECT_EQ(antes.GavetaLivro, antes.Gaveta);
    EXPECT_EQ(antes.Banco, vazio.Banco + pixVenda);
    EXPECT_EQ(antes.BancoMovimentos, antes.Banco);

    int caixaNovo = 0;
    if (caso.caixaFechado) {
        mensagens().answer(true); // "Confirma o fechamento do caixa ...?"
        ASSERT_GT(FecharCaixaDoOperador(dm), 0) << mensagens().messages().last().text.toStdString();
        caixaNovo = valorInteiro(QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, "
                                                "DATA_ABRE_CAIXA, HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, 7, "
                                                "'CAIXA-01', 'ABERTO', CURRENT_DATE, '10:00:00', 0) RETURNING ID"));
    }
    const TLeitura abertoAgora = ler(venda);

    if (caso.fiscal) {
        // The run stops right after the authority's cancellation is recorded, as a kill there
        // leaves it: the sale cancelled, its money waiting, nothing handed back yet.
        Checkpoint::setHandler([](const QString& passo) {
            if (passo == u"cancelamentonfce.registrado")
                throw PlatformError(QStringLiteral("interrompido"));
        });
        try {
            (void)cancelarNaLista(TListaNFCe::Escritorio, venda);
        } catch (const PlatformError&) {
        }
        Checkpoint::setHandler({});
        ASSERT_EQ(coluna(venda, "STATUS"), QStringLiteral("CANCELADO"));
        ASSERT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"),
                               {{"V", venda}}),
                  1);
        // While it waits the drawer still holds the sale's cash, read by F7 and the cash book. The
        // closing's load would hand the refund back itself when the sale's register is still open
        // (it is read after); a register opened since has nothing of it to hand back.
        const TLeitura esperando = ler(venda, caso.caixaFechado);
        if (caso.caixaFechado) {
            EXPECT_EQ(esperando.Gaveta, abertoAgora.Gaveta);
        }
        EXPECT_EQ(esperando.GavetaF7, abertoAgora.Gaveta);
        EXPECT_EQ(esperando.GavetaLivro, abertoAgora.Gaveta);
        EXPECT_EQ(esperando.Banco, abertoAgora.Banco);
        EXPECT_EQ(estornosEntregues(venda), 0);
        ASSERT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"),
                               {{"V", venda}}),
                  1);
        // "Lançar no Caixa" finishes it, once.
        TOperacoesNFCe lista(modulo(), TListaNFCe::Escritorio);
        lista.MostrarSituacao = [](const QString&) {};
        const auto linha = TVendaNFCe::Ler(venda);
        ASSERT_TRUE(linha);
        mensagens().answer(true);
        EXPECT_TRUE(lista.LancarNoCaixa(*linha)) << mensagens().messages().last().text.toStdString();
        const auto deNovo = TVendaNFCe::Ler(venda);
        ASSERT_TRUE(deNovo);
        (void)lista.LancarNoCaixa(*deNovo);
    } else {
        ASSERT_TRUE(cancelarNaLista(TListaNFCe::Escritorio, venda)) << mensagens().messages().last().text.toStdString();
    }
    ASSERT_EQ(coluna(venda, "OPERACAO"), QStringLiteral("CANCELADO"));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"),
                           {{"V", venda}}),
              0);

    // After: each amount back once, where it came in. The drawer open now gave back the sale's
    // cash (its own movements reversed while it was open; a debit of the register open now when
    // its register had closed, once); the account its PIX; the card company owes nothing; every
    // title of the sale cancelled; the readers agree.
    const TLeitura depois = ler(venda);
    EXPECT_EQ(depois.Gaveta, abertoAgora.Gaveta - dinheiroVenda);
    EXPECT_EQ(depois.GavetaF7, depois.Gaveta);
    EXPECT_EQ(depois.GavetaLivro, depois.Gaveta);
    EXPECT_EQ(depois.Banco, vazio.Banco);
    EXPECT_EQ(depois.BancoMovimentos, depois.Banco);
    EXPECT_EQ(depois.Extrato, vazio.Extrato);
    EXPECT_EQ(depois.Cadastro, vazio.Cadastro);
    EXPECT_EQ(depois.CartoesAbertos, Currency());
    EXPECT_EQ(estornosEntregues(venda), caso.caixaFechado && dinheiroVenda > Currency() ? 1 : 0);
    if (caso.caixaFechado) {
        // The closed register keeps what it counted; the cash left from the one open now.
        EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT COALESCE(SUM(VLR_DEBITO), 0) FROM CAIXA_MOVIMENTO WHERE "
                                               "ID_VENDA = :V AND ID_CAIXA = :C AND TIPO_MOVIMENTO = 'ESTORNO VENDA'"),
                                {{"V", venda}, {"C", caixaNovo}}),
                  dinheiroVenda);
    } else {
        EXPECT_TRUE(noCaixa(venda).isEmpty()) << noCaixa(venda).join(u',').toStdString();
    }
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                                          "AND COALESCE(QUITADO, 'NAO') <> 'CENCELADO'"),
                           {{"V", venda}}),
              0);
}

using P = Passo;

// Each way in, with the register open and closed, non-fiscal and as an NFC-e stopped after its
// record: "dinheiro" is the cash the drawer kept, "pix" the account's credit.
const QList<CasoEstorno> Casos()
{
    const QList<std::tuple<const char*, QList<Passo>, const char*, const char*>> entradas{
        {"DinheiroComTroco", {{P::Dinheiro, "350"}}, "300", "0"},
        {"Cartao", {{P::Credito, "300"}}, "0", "0"},
        {"Pix", {{P::PIX, "300"}}, "0", "300"},
        {"Cheque", {{P::Cheque, "300"}}, "0", "0"},
        {"Crediario", {{P::Crediario}}, "0", "0"},
        {"EntradaEmDinheiro", {{P::Entrada}}, "100", "0"},
        {"Misto", {{P::PIX, "50"}, {P::Debito, "50"}, {P::Cheque, "50"}, {P::Dinheiro, "80"}, {P::Crediario}},
         "80", "50"},
    };
    QList<CasoEstorno> casos;
    for (const auto& [nome, passos, dinheiro, pix] : entradas)
        for (const bool fiscal : {false, true})
            for (const bool fechado : {false, true})
                casos.append({nullptr, passos, fiscal, fechado, dinheiro, pix});
    static QList<QByteArray> nomes;
    int i = 0;
    for (const auto& [nome, passos, dinheiro, pix] : entradas)
        for (const bool fiscal : {false, true})
            for (const bool fechado : {false, true}) {
                nomes.append(QByteArray(nome) + (fiscal ? "NFCeInterrompida" : "NaoFiscal") +
                             (fechado ? "CaixaFechado" : "CaixaAberto"));
                casos[i++].nome = nomes.last().constData();
            }
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Entradas, NadaPresoNaEsperaEstornos, testing::ValuesIn(Casos()),
                         [](const testing::TestParamInfo<CasoEstorno>& p) { return std::string(p.param.nome); });

} // namespace
