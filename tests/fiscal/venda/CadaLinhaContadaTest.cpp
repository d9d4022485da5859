// Every kind of row counted once where it belongs, through the windows' own logic. A counter sale
// of 300,00 on 0/30/60 with its down payment leaves force (cancelled with its register open, or
// closed since; denied while its money waited for a register) beside one that stays: the
// receivables statement, the customer register and the dashboard count only the sale in force,
// and no window offers a title of the other for settlement or reversal; an old database of each
// kind (the down payment as upgrade 079 left it) gives the same figures once upgraded. An
// imported purchase with freight, the freight paid in one or in parts (into the next month too):
// the income statement counts the items once by the purchase and the freight once by its
// payments. An old second-level remainder of a cancelled sale, upgraded: the open list and the
// statement agree.

#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "core/TFrmAtualizaBanco.h"
#include "core/TfrmUniversal.h"
#include "core/dashboard/TFrmDashboard.h"
#include "core/dashboard/TdmDashboard.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "finance/pagar/TFrmCtaPagarBaixasLogica.h"
#include "finance/receber/TFrmContaReceberLogica.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "finance/receber/relatorios/TRelatoriosReceber.h"
#include "fiscal/entrada/TBaixaEntradaNFe.h"
#include "fiscal/entrada/TDistribuicaoEntradaNFe.h"
#include "fiscal/entrada/TImportacaoNFeEntrada.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Checkpoint.h"
#include "platform/paths/DataRoot.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"
#include "tests/support/ComprasNFeTeste.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/ScopedClock.h"
#include "tests/support/TempDataRoot.h"

namespace {

class CadaLinhaContada : public TodaVendaContada
{
protected:
    static constexpr int ContaBanco = 31;
    static constexpr int ContaCompras = 229;

    // The shop of March: the purchases' entry, a bank account of 5.000,00, the store-credit
    // method on 0/30/60 and a product of 100,00.
    void montarMes()
    {
        relogio.set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        montarLojaDoMes();
        empresaColunas({{QStringLiteral("PLA_CONTAS_FORNECEDOR"), ContaCompras}});
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE,"
                                " CTA_CORRENTE_DIG, NOME_CORRENTISTA, SALDOINICIAL, SALDO, ATIVO) VALUES (:C, 1, 341,"
                                " '0001', '12345', '6', 'LOJA', 5000, 5000, 'SIM')"),
                 {{"C", ContaBanco}});
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, 0)"), {{"F", formaDuasParcelas}});
        produto({{QStringLiteral("ID_CSOSN_ICMS"), 102},
                 {QStringLiteral("ID_CST_PIS"), 49},
                 {QStringLiteral("ID_CST_COFINS"), 49},
                 {QStringLiteral("REFERENCIA"), QStringLiteral("P3")},
                 {QStringLiteral("DESCRICAO"), QStringLiteral("CESTA P3")},
                 {QStringLiteral("PRC_VENDA"), moeda("100")},
                 {QStringLiteral("ESTOQUESALDO"), moeda("1000")},
                 {QStringLiteral("CFOP_DENTRO_ESTADO"), 5102},
                 {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
    }

    // "Baixar" of a receivable in its window, into the register: `pago` typed on `data` (the
    // clock on that day while it is received, a payment being dated at most today), the
    // complementary title's question answered Yes.
    void receber(int codigo, const char* pago, const QDate& data)
    {
        const ScopedClock noDia(data > relogio.now().date() ? QDateTime(data, relogio.now().time()) : relogio.now());
        TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 7, caixaDaEmpresa(1), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(codigo));
        l.IniciarBaixa();
        l.NomeCliente = QStringLiteral("CLIENTE TESTE");
        l.DATA_PAGTO = data;
        l.VALOR_PAGO = QString::fromLatin1(pago);
        mensagens().answer(true);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << mensagens().messages().last().text.toStdString();
    }

    // "Baixar" of a payable in its window, from the bank account: `pago` typed on `data` (the
    // clock on that day while it is paid, a payment being dated at most today), the entry picked
    // when given, the complementary title's question answered Yes when asked.
    void pagar(int codigo, const char* pago, const QDate& data, int conta = 0)
    {
        const ScopedClock noDia(data > relogio.now().date() ? QDateTime(data, relogio.now().time()) : relogio.now());
        TFrmCtaPagarBaixasLogica l(dm.DBConexao, 1, 7, caixaDaEmpresa(1), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(codigo));
        l.IniciarBaixa();
        l.ConfigurarDestino(1);
        l.CONTA_CREDITO = QString::number(ContaBanco);
        l.DATA_PAGTO = data;
        if (conta > 0)
            l.ID_PLANO_CONTA = QString::number(conta);
        l.VALOR_PAGO = QString::fromLatin1(pago);
        mensagens().answer(true);
        if (Currency::fromText(QString::fromLatin1(pago)) < Currency::fromText(l.VALOR))
            mensagens().answer(true);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << mensagens().messages().last().text.toStdString();
    }

    [[nodiscard]] int restoDe(const char* tabela, int codigo)
    {
        return valorInteiro(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM %1 WHERE ID_TITULO_ORIGEM = :C")
                                .arg(QString::fromLatin1(tabela)),
                            {{"C", codigo}});
    }

    [[nodiscard]] int parcelaDaVenda(int venda, int parcela)
    {
        return valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :V AND PARCELA = :P"
                                           " AND COALESCE(COMPLEMENTAR, 'NAO') <> 'SIM'"),
                            {{"V", venda}, {"P", parcela}});
    }

    // The start's upgrade of a database left at `versao`.
    void atualizarDe(const char* versao)
    {
        executar(QStringLiteral("UPDATE CONFIG_VERSAO SET VERSAO_BANCO = :V WHERE ATIVO = 'SIM'"),
                 {{"V", QString::fromLatin1(versao)}});
        TFrmAtualizaBanco(dm.DBConexao).ExecutarAtualizacoes();
        EXPECT_EQ(valor(QStringLiteral("SELECT VERSAO_BANCO FROM CONFIG_VERSAO WHERE ATIVO = 'SIM'")),
                  QStringLiteral("%1").arg(TFrmAtualizaBanco::UltimaVersao(), 3, 10, QLatin1Char('0')));
    }

    // What the customer's titles add up to, as each window reads them.
    struct TFigurasCliente
    {
        QString Extrato;   // receivables statement of March by issue date: "A Receber|Valor Pago:|Saldo a Receber:"
        QString Cadastro;  // the customer register's history: "A Receber|Recebidos|Saldo a Receber"
        QString Painel;    // dashboard on April 20: receivables left this month|overdue
        QList<int> VendasAbertas;  // the receivables browser's open titles: their sales
        QList<int> VendasBaixadas; // its settled titles (offered for reversal): their sales
    };
    TFigurasCliente figurasDoCliente()
    {
        TFigurasCliente f;
        const TReceberDoCliente receber = receberDoCliente();
        f.Extrato = receber.Extrato;
        f.Cadastro = receber.Cadastro;
        f.Painel = receber.Painel;

        TFrmContaReceberLogica browser(dm.DBConexao, 1, QStringLiteral("FrmContaReceber"));
        browser.DefinirCliente(cliente(), QStringLiteral("CLIENTE TESTE"));
        browser.AbrirTitulos();
        for (int i = 0; i < browser.Abertos().rowCount(); ++i)
            f.VendasAbertas << browser.Abertos().field(i, QStringLiteral("IDVENDA")).asInteger();
        for (int i = 0; i < browser.Baixados().rowCount(); ++i)
            f.VendasBaixadas << browser.Baixados().field(i, QStringLiteral("IDVENDA")).asInteger();
        return f;
    }
};

// How the second sale leaves force.
enum class TFim { CanceladaCaixaAberto, CanceladaCaixaFechado, DenegadaAguardandoCaixa };

struct CasoVendaEncerrada
{
    const char* nome;
    TFim fim;
    // The down payment as the previous version left it (upgrade 079 included), then upgraded.
    bool versaoAnterior;
};

void PrintTo(const CasoVendaEncerrada& c, std::ostream* os)
{
    *os << c.nome;
}

class CadaLinhaContadaVenda : public CadaLinhaContada, public testing::WithParamInterface<CasoVendaEncerrada>
{
};

TEST_P(CadaLinhaContadaVenda, OnlyTheSaleInForceCountsItsDownPaymentAndItsBalance)
{
    const CasoVendaEncerrada& caso = GetParam();
    montarMes();
    if (HasFatalFailure())
        return;
    const bool denegada = caso.fim == TFim::DenegadaAguardandoCaixa;
    abrirBalcao(denegada);
    // Off-line NFC-e: the authority unreachable until the office sends them.
    if (denegada)
        autoridade->queda(TAutoridadeSimulada::TQueda::ConexaoRecusada);
    // Two sales of 3 x 100,00 on 0/30/60, the first due today and paid at the counter.
    const int emVigor = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas);
    int encerrada = 0;
    if (denegada) {
        // The second: another terminal closes the register while its NFC-e is issued off-line,
        // so the sale is concluded and its money waits for a register.
        encerrada = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas, false);
        const int caixa = caixaDaEmpresa(1);
        Checkpoint::setHandler([this, caixa](const QString& passo) {
            if (passo == u"pdv.nfce")
                executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = :C"), {{"C", caixa}});
        });
        balcao->ConcluirVenda();
        Checkpoint::setHandler({});
        ASSERT_EQ(coluna(encerrada, "STATUS"), QStringLiteral("CONTIGENCIA"));
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_VENDA = :V"), {{"V", encerrada}}),
                  0);
        // The office sends it later that day; the authority denies it.
        relogio.set(relogio.now().addSecs(6 * 3600));
        autoridade->restabelecer();
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        mensagens().clear();
        QString falha;
        try {
            TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).Reenviar(*TVendaNFCe::Ler(encerrada));
        } catch (const std::exception& e) {
            // The authority's refusal is told as the engine's message.
            falha = QString::fromUtf8(e.what());
        }
        QStringList ditas{falha};
        for (const auto& m : mensagens().messages())
            ditas << m.text;
        ASSERT_EQ(coluna(encerrada, "STATUS"), QStringLiteral("DENEGADO")) << ditas.join(u'|').toStdString();
    } else {
        encerrada = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas);
        if (caso.fim == TFim::CanceladaCaixaFechado) {
            // The register closed by its dialog; the next day's register open for the refund.
            mensagens().answer(true);
            ASSERT_GT(FecharCaixaDoOperador(dm), 0) << mensagens().messages().last().text.toStdString();
            executar(QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, "
                                    "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (1, 7, 'CAIXA-01', 'ABERTO', :D, '08:00:00', 0)"),
                     {{"D", QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))}});
        }
        ASSERT_TRUE(cancelarNaLista(TListaNFCe::Escritorio, encerrada)) << mensagens().messages().last().text.toStdString();
    }

    if (caso.versaoAnterior) {
        // As the previous version left it: the sale's other titles cancelled, its down payment
        // received with its amount paid and, wherever the sale had a register movement (reversed
        // or not), its date, as upgrade 079 wrote it; the database at that version.
        executar(QStringLiteral("ALTER TRIGGER FIN_CTARECEBER_VENDA_VIGENTE INACTIVE"));
        executar(QStringLiteral("UPDATE FIN_CTARECEBER R SET R.QUITADO = 'SIM', R.VALOR_PAGO = R.VALOR, R.VALOR_SALDO = 0,"
                                " R.MOTIVO_BAIXA = NULL, R.DATA_PAGTO = IIF(EXISTS (SELECT 1 FROM CAIXA_MOVIMENTO M"
                                " WHERE M.ID_VENDA = R.IDVENDA), R.DATA, NULL) WHERE R.IDVENDA = :V AND R.PARCELA = 1"),
                 {{"V", encerrada}});
        executar(QStringLiteral("ALTER TRIGGER FIN_CTARECEBER_VENDA_VIGENTE ACTIVE"));
        // What it showed: the down payment of the sale out of force received, 100,00 more in
        // "A Receber" and "Valor Pago:", where its money had reached the register; one whose
        // money never was posted (denied while it waited) counts as received nowhere.
        EXPECT_EQ(figurasDoCliente().Extrato,
                  denegada ? QStringLiteral("300,00|100,00|200,00") : QStringLiteral("400,00|200,00|200,00"));
        atualizarDe("079");
    }

    const TFigurasCliente f = figurasDoCliente();
    // By hand: the sale in force alone. 300,00 accounted for, its down payment of 100,00
    // received, 200,00 owed (due April 1 and May 1: April's 100,00 left this month and overdue
    // on the 20th).
    EXPECT_EQ(f.Extrato, QStringLiteral("300,00|100,00|200,00"));
    EXPECT_EQ(f.Cadastro, QStringLiteral("A Receber: R$ 300,00|Recebidos: R$ 100,00|Saldo a Receber: R$ 200,00"));
    EXPECT_EQ(f.Painel, QStringLiteral("100,00|100,00"));
    EXPECT_EQ(f.VendasAbertas, (QList<int>{emVigor, emVigor}));
    EXPECT_EQ(f.VendasBaixadas, QList<int>{emVigor});
    // Every title of the sale out of force is cancelled, nothing paid.
    EXPECT_EQ(valor(QStringLiteral("SELECT LIST(TRIM(QUITADO) || ':' || VALOR_PAGO, ' ') FROM "
                                   "(SELECT * FROM FIN_CTARECEBER WHERE IDVENDA = :V ORDER BY PARCELA)"),
                    {{"V", encerrada}}),
              QStringLiteral("CENCELADO:0.0000 CENCELADO:0.0000 CENCELADO:0.0000"));
    // The settlement window refuses its down payment's reversal.
    {
        TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 7, caixaDaEmpresa(1), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(parcelaDaVenda(encerrada, 1)));
        mensagens().clear();
        mensagens().answer(true);
        EXPECT_FALSE(l.Estornar());
        EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(QUITADO) FROM FIN_CTARECEBER WHERE CODIGO = :C"),
                        {{"C", parcelaDaVenda(encerrada, 1)}}),
                  QStringLiteral("CENCELADO"));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VIEW_ENTRADAS_SEM_VALOR_PAGO")), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Vendas, CadaLinhaContadaVenda,
    testing::Values(CasoVendaEncerrada{"CancelledWithItsRegisterOpen", TFim::CanceladaCaixaAberto, false},
                    CasoVendaEncerrada{"CancelledWithItsRegisterClosedSince", TFim::CanceladaCaixaFechado, false},
                    CasoVendaEncerrada{"DeniedWhileItsMoneyWaited", TFim::DenegadaAguardandoCaixa, false},
                    CasoVendaEncerrada{"CancelledWithItsRegisterOpenUpgraded", TFim::CanceladaCaixaAberto, true},
                    CasoVendaEncerrada{"CancelledWithItsRegisterClosedSinceUpgraded", TFim::CanceladaCaixaFechado, true},
                    CasoVendaEncerrada{"DeniedWhileItsMoneyWaitedUpgraded", TFim::DenegadaAguardandoCaixa, true}),
    [](const testing::TestParamInfo<CasoVendaEncerrada>& p) { return std::string(p.param.nome); });

// The freight of a purchase: what is paid of it and when, each payment with its day.
struct CasoFrete
{
    const char* nome;
    QList<std::pair<const char*, QDate>> pagamentos;
    // The remainders as the version before upgrade 078 wrote them, then upgraded.
    bool versaoAnterior;
    const char* compraMarco;  // line 4 (cost of goods) of March
    const char* compraAbril;  // and of April
    // Paid with no entry picked: the freight goes under its purchase's.
    bool semConta = false;
};

void PrintTo(const CasoFrete& c, std::ostream* os)
{
    *os << c.nome;
}

class CadaLinhaContadaFrete : public CadaLinhaContada, public testing::WithParamInterface<CasoFrete>
{
protected:
    QString linhaCompras(const QDate& inicio, const QDate& fim)
    {
        TFrmDemonstrativosLogica dre(dm.DBConexao);
        dre.DataInicio = inicio;
        dre.DataFim = fim;
        dre.Empresa = 1;
        EXPECT_TRUE(dre.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
        for (const TLinhaDRE& l : dre.LinhasDRE())
            if (l.Codigo == 4)
                return l.Valor.toText(2);
        return {};
    }
};

TEST_P(CadaLinhaContadaFrete, TheIncomeStatementCountsTheItemsAndTheFreightOnceEach)
{
    const CasoFrete& caso = GetParam();
    montarMes();
    if (HasFatalFailure())
        return;
    // The supplier's NF-e: ten at 80,00 (800,00), one instalment of 800,00, freight of 30,00 by
    // the shop's carrier; imported, linked, posted.
    executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (NOME, TIPO, CPF_CNPJ) VALUES "
                            "('TRANSPORTES RAPIDOS', 'J', '11.444.777/0001-61')"));
    TCompraNFeTeste c;
    c.nNF = 601;
    c.IEDestinatario = valor(QStringLiteral("SELECT INSC_ESTADUAL FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
    c.Itens.first().qCom = QStringLiteral("10.0000");
    c.Itens.first().vUnCom = QStringLiteral("80.0000000000");
    c.vFrete = QStringLiteral("30.00");
    c.CNPJTransportadora = QString::fromLatin1(CNPJTransportadoraTeste);
    c.Duplicatas = {{QStringLiteral("001"), QStringLiteral("2026-04-01"), QStringLiteral("800.00")}};
    const TResultadoImportacao r = TImportacaoNFeEntrada(dm.DBConexao).ImportarXml(CompraNFeTeste(c));
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
             {{"P", produtoA}, {"C", r.CODIGO}});
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    ASSERT_TRUE(baixa.Gravar(r.CODIGO).Ok);
    ASSERT_TRUE(baixa.Confirmar(r.CODIGO).Ok);
    ASSERT_EQ(valorDinheiro(QStringLiteral("SELECT TOTAL_NF FROM COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}}).toText(2),
              QStringLiteral("830,00"));
    // The goods paid on March 5th (the purchases' entry on it), the freight as the case says,
    // the purchases' entry picked on its first payment (none when the case says so), its
    // remainders keeping it.
    pagar(valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND ORIGEM = 'COMPRA'"),
                       {{"C", r.CODIGO}}),
          "800,00", QDate(2026, 3, 5));
    int titulo = valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND ORIGEM = 'FRETE'"),
                              {{"C", r.CODIGO}});
    ASSERT_GT(titulo, 0);
    bool primeiro = true;
    for (const auto& [pago, dia] : caso.pagamentos) {
        pagar(titulo, pago, dia, primeiro && !caso.semConta ? ContaCompras : 0);
        primeiro = false;
        titulo = restoDe("FIN_CTAPAGAR", titulo);
    }
    if (HasFatalFailure())
        return;
    if (caso.versaoAnterior) {
        // The remainders without their purchase, as written before upgrade 078.
        executar(QStringLiteral("UPDATE FIN_CTAPAGAR SET IDCOMPRA = NULL, ORIGEM = NULL WHERE COMPLEMENTAR = 'SIM'"));
        atualizarDe("077");
    }
    // By hand: the purchase 830,00 in March by its total, the invoice's value; the goods' and the
    // freight's payments, whenever made, are the purchase again.
    EXPECT_EQ(linhaCompras(QDate(2026, 3, 1), QDate(2026, 3, 31)), QString::fromLatin1(caso.compraMarco));
    EXPECT_EQ(linhaCompras(QDate(2026, 4, 1), QDate(2026, 4, 30)), QString::fromLatin1(caso.compraAbril));
    // The purchase's payables paid 830,00; no remainder left without an entry.
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SUM(VALOR_PAGO) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C"),
                            {{"C", r.CODIGO}})
                  .toText(2),
              QStringLiteral("830,00"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM VIEW_COMPLEMENTARES_SEM_CONTA")), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Fretes, CadaLinhaContadaFrete,
    testing::Values(CasoFrete{"PaidInOne", {{"30,00", QDate(2026, 3, 10)}}, false, "-830,00", "0,00"},
                    CasoFrete{"PaidInParts",
                              {{"10,00", QDate(2026, 3, 10)}, {"15,00", QDate(2026, 3, 15)}, {"5,00", QDate(2026, 3, 20)}},
                              false, "-830,00", "0,00"},
                    CasoFrete{"PaidInPartsIntoTheNextMonth",
                              {{"10,00", QDate(2026, 3, 10)}, {"20,00", QDate(2026, 4, 6)}}, false, "-830,00", "0,00"},
                    CasoFrete{"PaidInPartsAsThePreviousVersionWroteItUpgraded",
                              {{"10,00", QDate(2026, 3, 10)}, {"15,00", QDate(2026, 3, 15)}, {"5,00", QDate(2026, 4, 6)}},
                              true, "-830,00", "0,00"},
                    CasoFrete{"PaidInOneWithoutChoosingAnAccount", {{"30,00", QDate(2026, 3, 10)}}, false, "-830,00",
                              "0,00", true},
                    CasoFrete{"PaidInPartsIntoTheNextMonthWithoutChoosingAnAccount",
                              {{"10,00", QDate(2026, 3, 10)}, {"20,00", QDate(2026, 4, 6)}}, false, "-830,00", "0,00",
                              true}),
    [](const testing::TestParamInfo<CasoFrete>& p) { return std::string(p.param.nome); });

// A table of supplier invoices, each imported, linked, saved and posted through the purchase
// entry's logic, and every payable it leaves paid in March: the payables owed (to the supplier
// and to the carrier), the stock entered, the purchase's total and the income statement's line of
// purchases each equal what the invoice says, to the cent. Ten items at 80,00 (800,00).
struct CasoNota
{
    const char* nome;
    std::function<void(TCompraNFeTeste&)> montar;
    const char* total;          // the purchase's total
    const char* fornecedor;     // owed to the supplier ('' the import refuses the invoice)
    const char* transportadora; // owed to the carrier
    const char* estoque;        // units entered
    const char* dre;            // line 4 of March
    bool cancelada = false;     // the supplier's cancellation arrives after "Gravar"
    bool semParcelas = false;   // the import tells where to enter the payables
};

void PrintTo(const CasoNota& c, std::ostream* os)
{
    *os << c.nome;
}

TDuplicataTeste parcela(const char* n, const char* valor)
{
    return {QString::fromLatin1(n), QStringLiteral("2026-04-01"), QString::fromLatin1(valor)};
}

class CompraComoNota : public CadaLinhaContada, public testing::WithParamInterface<CasoNota>
{
protected:
    QString linhaCompras()
    {
        TFrmDemonstrativosLogica dre(dm.DBConexao);
        dre.DataInicio = QDate(2026, 3, 1);
        dre.DataFim = QDate(2026, 3, 31);
        dre.Empresa = 1;
        EXPECT_TRUE(dre.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
        for (const TLinhaDRE& l : dre.LinhasDRE())
            if (l.Codigo == 4)
                return l.Valor.toText(2);
        return {};
    }
    QString soma(const QString& sql, int compra)
    {
        return valorDinheiro(sql, {{"C", compra}}).toText(2);
    }
};

TEST_P(CompraComoNota, TheInvoiceIsOwedStockedAndCountedOnce)
{
    const CasoNota& caso = GetParam();
    montarMes();
    if (HasFatalFailure())
        return;
    executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (NOME, TIPO, CPF_CNPJ) VALUES "
                            "('TRANSPORTES RAPIDOS', 'J', '11.444.777/0001-61')"));
    TCompraNFeTeste c;
    c.nNF = 651;
    c.IEDestinatario = valor(QStringLiteral("SELECT INSC_ESTADUAL FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
    c.Itens.first().qCom = QStringLiteral("10.0000");
    c.Itens.first().vUnCom = QStringLiteral("80.0000000000");
    c.CNPJTransportadora = QString::fromLatin1(CNPJTransportadoraTeste);
    caso.montar(c);
    const TResultadoImportacao r = TImportacaoNFeEntrada(dm.DBConexao).ImportarXml(CompraNFeTeste(c));
    if (QByteArray(caso.fornecedor).isEmpty()) {
        // Refused, and told why: nothing of it anywhere.
        EXPECT_FALSE(r.Importou);
        EXPECT_EQ(r.Mensagem, TImportacaoNFeEntrada::MensagemHomologacao(ChaveCompraTeste(c)));
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM COMPRAS")), 0);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTAPAGAR")), 0);
        EXPECT_EQ(linhaCompras(), QStringLiteral("0,00"));
        return;
    }
    ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
    EXPECT_EQ(r.Aviso.isEmpty(), !caso.semParcelas) << r.Aviso.toStdString();
    if (caso.semParcelas)
        EXPECT_TRUE(r.Aviso.contains(QStringLiteral("botão \"Incluir Parcela\""))) << r.Aviso.toStdString();
    executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
             {{"P", produtoA}, {"C", r.CODIGO}});
    const Currency saldoAntes = valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"),
                                              {{"P", produtoA}});
    TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
    ASSERT_TRUE(baixa.Gravar(r.CODIGO).Ok);
    if (caso.cancelada) {
        const QString texto = TDistribuicaoEntradaNFe::MarcarCancelada(dm.DBConexao, 1, ChaveCompraTeste(c));
        EXPECT_EQ(texto, TBaixaEntradaNFe::MensagemCancelada(QStringLiteral("651"), ChaveCompraTeste(c), false));
        // "Confirmar Comprar" refused with the text; "Excluir", the key it names, takes it out.
        const TResultadoBaixa recusada = baixa.Confirmar(r.CODIGO);
        EXPECT_FALSE(recusada.Ok);
        ASSERT_FALSE(recusada.Avisos.isEmpty());
        EXPECT_EQ(recusada.Avisos.first().Texto, texto);
        EXPECT_EQ(valor(QStringLiteral("SELECT CANCELADA FROM VIEW_COMPRAS WHERE CODIGO = :C"), {{"C", r.CODIGO}}),
                  QStringLiteral("SIM"));
        ASSERT_TRUE(baixa.Excluir(r.CODIGO, 1).Ok);
    } else {
        const TResultadoBaixa b = baixa.Confirmar(r.CODIGO);
        ASSERT_TRUE(b.Ok) << (b.Avisos.isEmpty() ? std::string() : b.Avisos.first().Texto.toStdString());
        EXPECT_EQ(soma(QStringLiteral("SELECT TOTAL_NF FROM COMPRAS WHERE CODIGO = :C"), r.CODIGO), QString::fromLatin1(caso.total));
    }
    EXPECT_EQ(soma(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND ORIGEM = 'COMPRA'"),
                   r.CODIGO),
              QString::fromLatin1(caso.fornecedor));
    EXPECT_EQ(soma(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND ORIGEM = 'FRETE'"),
                   r.CODIGO),
              QString::fromLatin1(caso.transportadora));
    EXPECT_EQ((valorDinheiro(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P"), {{"P", produtoA}}) -
               saldoAntes)
                  .toText(3),
              QString::fromLatin1(caso.estoque));
    // Every payable owed paid in March, under no entry of its own (its purchase's applies).
    QList<int> titulos;
    {
        Query q(dm.DBConexao, QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C ORDER BY CODIGO"));
        q.param(QStringLiteral("C")).setInteger(r.CODIGO);
        for (q.open(); !q.eof(); q.next())
            titulos << q.field(0).asInteger();
    }
    for (int t : std::as_const(titulos))
        pagar(t, valorDinheiro(QStringLiteral("SELECT VALOR FROM FIN_CTAPAGAR WHERE CODIGO = :C"), {{"C", t}})
                     .toText(2)
                     .toLatin1()
                     .constData(),
              QDate(2026, 3, 10));
    EXPECT_EQ(linhaCompras(), QString::fromLatin1(caso.dre));
}

INSTANTIATE_TEST_SUITE_P(
    Notas, CompraComoNota,
    testing::Values(
        CasoNota{"SellersFreightInTheInstalments",
                 [](TCompraNFeTeste& c) {
                     c.vFrete = QStringLiteral("30.00");
                     c.Duplicatas = {parcela("001", "415.00"), parcela("002", "415.00")};
                 },
                 "830,00", "830,00", "0,00", "10,000", "-830,00"},
        CasoNota{"BuyersFreightOutOfTheInstalments",
                 [](TCompraNFeTeste& c) {
                     c.modFrete = 1;
                     c.vFrete = QStringLiteral("30.00");
                     c.Duplicatas = {parcela("001", "800.00")};
                 },
                 "830,00", "800,00", "30,00", "10,000", "-830,00"},
        CasoNota{"SellersFreightOutOfTheInstalments",
                 [](TCompraNFeTeste& c) {
                     c.vFrete = QStringLiteral("30.00");
                     c.Duplicatas = {parcela("001", "800.00")};
                 },
                 "830,00", "800,00", "30,00", "10,000", "-830,00"},
        CasoNota{"BuyersFreightInTheInstalments",
                 [](TCompraNFeTeste& c) {
                     c.modFrete = 1;
                     c.vFrete = QStringLiteral("30.00");
                     c.Duplicatas = {parcela("001", "830.00")};
                 },
                 "830,00", "830,00", "0,00", "10,000", "-830,00"},
        CasoNota{"NoInstalments", [](TCompraNFeTeste& c) { c.vFrete = QStringLiteral("30.00"); }, "830,00", "0,00",
                 "0,00", "10,000", "-830,00", false, true},
        CasoNota{"Discount",
                 [](TCompraNFeTeste& c) {
                     c.Itens.first().vDesc = QStringLiteral("20.00");
                     c.Duplicatas = {parcela("001", "780.00")};
                 },
                 "780,00", "780,00", "0,00", "10,000", "-780,00"},
        CasoNota{"Ipi",
                 [](TCompraNFeTeste& c) {
                     c.vIPI = QStringLiteral("40.00");
                     c.Duplicatas = {parcela("001", "840.00")};
                 },
                 "840,00", "840,00", "0,00", "10,000", "-840,00"},
        CasoNota{"St",
                 [](TCompraNFeTeste& c) {
                     c.vST = QStringLiteral("24.50");
                     c.Duplicatas = {parcela("001", "412.25"), parcela("002", "412.25")};
                 },
                 "824,50", "824,50", "0,00", "10,000", "-824,50"},
        CasoNota{"EveryChargeAndTheFreightApart",
                 [](TCompraNFeTeste& c) {
                     c.Itens.first().vDesc = QStringLiteral("10.00");
                     c.vIPI = QStringLiteral("40.00");
                     c.vST = QStringLiteral("24.50");
                     c.vSeg = QStringLiteral("5.00");
                     c.vOutro = QStringLiteral("2.50");
                     c.vFrete = QStringLiteral("30.00");
                     c.modFrete = 1;
                     c.Duplicatas = {parcela("001", "431.00"), parcela("002", "431.00")};
                 },
                 "892,00", "862,00", "30,00", "10,000", "-892,00"},
        CasoNota{"Homologation", [](TCompraNFeTeste& c) { c.tpAmb = 2; }, "", "", "", "", ""},
        CasoNota{"CancelledBySupplier",
                 [](TCompraNFeTeste& c) {
                     c.vFrete = QStringLiteral("30.00");
                     c.Duplicatas = {parcela("001", "830.00")};
                 },
                 "", "0,00", "0,00", "0,000", "0,00", true}),
    [](const testing::TestParamInfo<CasoNota>& p) { return std::string(p.param.nome); });

// Two purchases as the previous version left them (their totals the products' sums, the freight
// to the carrier counted by its payment), the second's XML copy on another computer of the shop
// (each computer has its own data root): the start's upgrade here gives the first its invoice's
// value from its copy and leaves the second as it was, not looked at for good; the other
// computer's start gives the second its value from its copy. The income statement reads the same
// money at every step, and a second run changes nothing.
TEST_F(CadaLinhaContada, CompraComoNotaOlderPurchasesGetTheirInvoicesValueOnce)
{
    montarMes();
    if (HasFatalFailure())
        return;
    executar(QStringLiteral("INSERT INTO CAD_TRANSPORTADORA (NOME, TIPO, CPF_CNPJ) VALUES "
                            "('TRANSPORTES RAPIDOS', 'J', '11.444.777/0001-61')"));
    QList<int> compras;
    QStringList copias;
    for (const auto& [nota, frete] : {std::pair{661, "30.00"}, std::pair{662, "20.00"}}) {
        TCompraNFeTeste c;
        c.nNF = nota;
        c.IEDestinatario = valor(QStringLiteral("SELECT INSC_ESTADUAL FROM CONFIG_EMPRESAS WHERE EMPRESA = 1"));
        c.Itens.first().qCom = QStringLiteral("10.0000");
        c.Itens.first().vUnCom = QStringLiteral("80.0000000000");
        c.vFrete = QString::fromLatin1(frete);
        c.CNPJTransportadora = QString::fromLatin1(CNPJTransportadoraTeste);
        c.Duplicatas = {parcela("001", "800.00")};
        const TResultadoImportacao r = TImportacaoNFeEntrada(dm.DBConexao).ImportarXml(CompraNFeTeste(c));
        ASSERT_TRUE(r.Importou) << r.Mensagem.toStdString();
        executar(QStringLiteral("UPDATE COMPRAS_ITENS SET IDPRODUTO = :P, ASSOCIAR_AUTO = 'SIM' WHERE CODIGO = :C"),
                 {{"P", produtoA}, {"C", r.CODIGO}});
        TBaixaEntradaNFe baixa(dm.DBConexao, 7, QStringLiteral("ANA"));
        ASSERT_TRUE(baixa.Gravar(r.CODIGO).Ok);
        ASSERT_TRUE(baixa.Confirmar(r.CODIGO).Ok);
        pagar(valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTAPAGAR WHERE IDCOMPRA = :C AND ORIGEM = 'FRETE'"),
                           {{"C", r.CODIGO}}),
              frete == QByteArray("30.00") ? "30,00" : "20,00", QDate(2026, 3, 10));
        compras << r.CODIGO;
        copias << r.ArquivoSalvo;
    }
    // As the previous version wrote them; the second's copy on the other computer only.
    executar(QStringLiteral("UPDATE COMPRAS SET TOTAL_NF = VALOR_PRODUTOS, TOTAL_NF_NOTA = NULL"));
    const QString copiaOutro = QDir(DataRoot::root()).relativeFilePath(copias.at(1));
    QByteArray xmlOutro;
    {
        QFile f(copias.at(1));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        xmlOutro = f.readAll();
    }
    ASSERT_TRUE(QFile::remove(copias.at(1)));
    const QString figuras = QStringLiteral("SELECT LIST(TOTAL_NF || ':' || COALESCE(TOTAL_NF_NOTA, '-'), '|') FROM "
                                           "(SELECT TOTAL_NF, TOTAL_NF_NOTA FROM COMPRAS ORDER BY CODIGO)");
    ASSERT_EQ(valor(figuras), QStringLiteral("800.0000:-|800.0000:-"));
    const auto linhaMarco = [this] {
        TFrmDemonstrativosLogica dre(dm.DBConexao);
        dre.DataInicio = QDate(2026, 3, 1);
        dre.DataFim = QDate(2026, 3, 31);
        dre.Empresa = 1;
        EXPECT_TRUE(dre.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
        for (const TLinhaDRE& l : dre.LinhasDRE())
            if (l.Codigo == 4)
                return l.Valor.toText(2);
        return QString();
    };
    // 800 + 30 by its payment, 800 + 20 by its payment.
    EXPECT_EQ(linhaMarco(), QStringLiteral("-1.650,00"));
    atualizarDe("087");
    EXPECT_EQ(valor(figuras), QStringLiteral("830.0000:SIM|800.0000:-"));
    // 830 with its freight, 800 + 20 by its payment: the same money.
    EXPECT_EQ(linhaMarco(), QStringLiteral("-1.650,00"));
    atualizarDe("087");
    EXPECT_EQ(valor(figuras), QStringLiteral("830.0000:SIM|800.0000:-"));
    EXPECT_EQ(linhaMarco(), QStringLiteral("-1.650,00"));
    {
        // The other computer starts on the same database (a server's start runs this every time).
        TempDataRoot outro;
        QDir().mkpath(QFileInfo(outro.file(copiaOutro)).path());
        QFile f(outro.file(copiaOutro));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xmlOutro);
        f.close();
        TFrmAtualizaBanco(dm.DBConexao).ExecutarAtualizacoes();
        EXPECT_EQ(valor(figuras), QStringLiteral("830.0000:SIM|820.0000:SIM"));
        // 830 and 820, each with its freight: the same money.
        EXPECT_EQ(linhaMarco(), QStringLiteral("-1.650,00"));
        TFrmAtualizaBanco(dm.DBConexao).ExecutarAtualizacoes();
        EXPECT_EQ(valor(figuras), QStringLiteral("830.0000:SIM|820.0000:SIM"));
    }
    // A purchase without a key has nothing to be read from: kept for good.
    executar(QStringLiteral("UPDATE COMPRAS SET TOTAL_NF_NOTA = NULL, CHAVE_NFE = NULL, TOTAL_NF = VALOR_PRODUTOS WHERE "
                            "CODIGO = :C"),
             {{"C", compras.at(1)}});
    TFrmAtualizaBanco(dm.DBConexao).ExecutarAtualizacoes();
    EXPECT_EQ(valor(figuras), QStringLiteral("830.0000:SIM|800.0000:NAO"));
}

// An old database: a sale's second instalment received in part twice in the office, the second
// remainder left by an earlier version with no sale, open after the sale's cancellation.
struct CasoComplementar
{
    const char* nome;
    // The version the database stands at: before upgrade 078, or after the one that tied the
    // remainder to the cancelled sale and left it open.
    const char* versao;
};

void PrintTo(const CasoComplementar& c, std::ostream* os)
{
    *os << c.nome;
}

class CadaLinhaContadaComplementar : public CadaLinhaContada, public testing::WithParamInterface<CasoComplementar>
{
};

TEST_P(CadaLinhaContadaComplementar, TheOpenListAndTheStatementAgreeOnTheRemainderOfACancelledSale)
{
    const CasoComplementar& caso = GetParam();
    montarMes();
    if (HasFatalFailure())
        return;
    abrirBalcao(false);
    const int venda = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas);
    // The second instalment (100,00) received 60,00, its remainder 25,00; 15,00 left.
    const int segunda = parcelaDaVenda(venda, 2);
    receber(segunda, "60,00", QDate(2026, 3, 10));
    const int resto = restoDe("FIN_CTARECEBER", segunda);
    receber(resto, "25,00", QDate(2026, 3, 12));
    const int restoDoResto = restoDe("FIN_CTARECEBER", resto);
    ASSERT_GT(restoDoResto, 0);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(cancelarNaLista(TListaNFCe::Escritorio, venda)) << mensagens().messages().last().text.toStdString();

    // As the earlier version left it: the second remainder open, with no sale (or, after the
    // upgrade that gave it its sale, with the cancelled one).
    const bool depoisDa078 = QByteArray(caso.versao) >= QByteArray("078");
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET QUITADO = 'NAO', VALOR_PAGO = 0, VALOR_SALDO = VALOR, MOTIVO_BAIXA = NULL,"
                            " DATA_PAGTO = NULL, IDVENDA = :V WHERE CODIGO = :C"),
             {{"V", depoisDa078 ? QVariant(venda) : QVariant()}, {"C", restoDoResto}});
    if (depoisDa078) {
        // Before the upgrade: the statement counts no open title of a sale out of force, so it
        // owes nothing already, and no list offers the remainder.
        const TFigurasCliente antes = figurasDoCliente();
        EXPECT_EQ(antes.Extrato, QStringLiteral("85,00|85,00|0,00"));
        EXPECT_TRUE(antes.VendasAbertas.isEmpty());
    }
    atualizarDe(caso.versao);

    // By hand: received 60 + 25 = 85,00 of the cancelled sale, which stays; nothing owed, and
    // nothing offered to receive.
    const TFigurasCliente f = figurasDoCliente();
    EXPECT_EQ(f.Extrato, QStringLiteral("85,00|85,00|0,00"));
    EXPECT_EQ(f.Cadastro, QStringLiteral("A Receber: R$ 85,00|Recebidos: R$ 85,00|Saldo a Receber: R$ 0,00"));
    EXPECT_EQ(f.Painel, QStringLiteral("0,00|0,00"));
    EXPECT_TRUE(f.VendasAbertas.isEmpty());
    EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(QUITADO) || '|' || COALESCE(IDVENDA, 0) FROM FIN_CTARECEBER WHERE CODIGO = :C"),
                    {{"C", restoDoResto}}),
              QStringLiteral("CENCELADO|%1").arg(venda));
}

INSTANTIATE_TEST_SUITE_P(Complementares, CadaLinhaContadaComplementar,
                         testing::Values(CasoComplementar{"BeforeTheUpgradeThatGaveItTheSale", "077"},
                                         CasoComplementar{"AfterTheUpgradeThatGaveItTheSale", "079"}),
                         [](const testing::TestParamInfo<CasoComplementar>& p) { return std::string(p.param.nome); });

} // namespace
