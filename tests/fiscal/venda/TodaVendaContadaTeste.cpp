/*
 * Builds, for the sale tests, a month of trade in two companies and reads back every screen that
 * adds sales up. The setup methods seed the database for both companies; ativar and abrirBalcao
 * switch company and rebuild the counter logic together with its NFC-e service; the sale, NF-e,
 * transmission and cancellation helpers drive the real screen logic with each dialog replaced by a
 * lambda or by an answer queued in mensagens() ahead of the question. The counter logic and its
 * service point at each other, so they are always reset as a pair before either is rebuilt or the
 * company changes. figuras then opens the dashboard, statements, cash book, F7 and closing for one
 * company and renders every amount through reais, so the test compares plain strings.
 */
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"

#include <memory>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "finance/receber/relatorios/TRelatoriosReceber.h"
#include "core/TfrmUniversal.h"
#include "core/dashboard/TFrmDashboard.h"
#include "core/dashboard/TdmDashboard.h"
#include "finance/caixa/TFrmCaixaLogica.h"
#include "finance/demonstrativos/TFrmDemonstrativosLogica.h"
#include "finance/receber/TBaixaContaReceber.h"
#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TTransmissaoNFe.h"
#include "fiscal/nfce/TNFCeService.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Clock.h"
#include "pos/caixa/TFrmFechamentoCaixaLogica.h"
#include "pos/pagamento/TFrmGeraParcelasPDVLogica.h"
#include "pos/pagamento/TFrmPgtoPDVLogica.h"
#include "tests/support/TestPki.h"

TodaVendaContada::~TodaVendaContada()
{
    // Drops the counter logic first, while the service it points at still exists, then the service
    // whose screen hooks capture that logic.
    balcao.reset();
    servicoBalcao.reset();
}

void TodaVendaContada::montarLojaDoMes()
{
    preparar();
    terminalDanfe("PDV");
    // The counter's engine reads the authority's CA where the README tells a shop to put it.
    ASSERT_TRUE(QDir().mkpath(raiz.file(QStringLiteral("Certificados"))));
    // QFile::copy does not overwrite an existing file, so this assert holds only when the setup
    // runs once per fixture root.
    ASSERT_TRUE(QFile::copy(TestPki::instance().caPem(), raiz.file(QStringLiteral("Certificados/AC.pem"))));
    // UPDATE OR INSERT ... MATCHING keeps a single NCM row even if the code is already registered.
    executar(QStringLiteral("UPDATE OR INSERT INTO CAD_NCM (CODIGO, DESCRICAO) VALUES ('22030000', 'CERVEJA') "
                            "MATCHING (CODIGO)"));
    executar(QStringLiteral("UPDATE CAD_CLIENTES SET CFOP = 5102 WHERE CODIGO = :C"), {{"C", cliente()}});
    // Both companies point their default and cancelled-sales accounts at the same two accounts, so
    // each company's income statement can be read with the same expectations.
    empresaColunas({{QStringLiteral("CONF_ESTOQUENEGATIVO"), QStringLiteral("SIM")},
                    {QStringLiteral("PLA_CONTAS_VENDASPADRAO"), ContaVendas},
                    {QStringLiteral("PLA_CONTAS_VENDACANCELADA"), ContaCanceladas}});
    // Every product gets the same tax codes and a stock of 1000 with negative stock allowed; the
    // price string goes through moeda, so "10.50" gives 10,50 and two A1 give the test's 21,00.
    const auto novoProduto = [this](const char* referencia, const char* descricao, const char* preco) {
        return produto({{QStringLiteral("ID_CSOSN_ICMS"), 102},
                        {QStringLiteral("ID_CST_PIS"), 49},
                        {QStringLiteral("ID_CST_COFINS"), 49},
                        {QStringLiteral("REFERENCIA"), QString::fromLatin1(referencia)},
                        {QStringLiteral("DESCRICAO"), QString::fromLatin1(descricao)},
                        {QStringLiteral("PRC_VENDA"), moeda(preco)},
                        {QStringLiteral("ESTOQUESALDO"), moeda("1000")},
                        {QStringLiteral("CFOP_DENTRO_ESTADO"), 5102},
                        {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
    };
    produtoA = novoProduto("A1", "CERVEJA A", "10.50");
    produtoB = novoProduto("B1", "CERVEJA B", "7.25");
    // A form with days 30 and 60, used by pagarNoBalcao when a sale is paid in instalments, which
    // yields two instalments.
    formaDuasParcelas = formaPagamento(QStringLiteral("FPCREDITOLOJA"));
    for (const int dias : {30, 60})
        executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"),
                 {{"F", formaDuasParcelas}, {"D", dias}});
    // The terminal name must match the CONFIG_TERMINAIS rows and the CAIXA rows that
    // caixaDaEmpresa and abrirBalcao look up.
    dm.NomeTerminal = QStringLiteral("CAIXA-01");
    modulo().SetCertificados();
    // The DANFE of the wizard's transmission goes to the preview.
    modulo().ConfigurarGeradorDANFE();
    // If the generator is not the report class, the cast gives null and the preview flag is left
    // as it was.
    if (auto* danfe = dynamic_cast<TFisNFeDANFeRelatorio*>(modulo().FisNFe1().DANFE()))
        danfe->MostrarPreview = true;
}

void TodaVendaContada::montarSegundaEmpresa()
{
    inserirOutraEmpresa(2, {{"RAZAO_SOCIAL", QStringLiteral("FILIAL DOIS LTDA")}, {"CONF_ESTOQUENEGATIVO", QStringLiteral("SIM")},
                            {"PLA_CONTAS_VENDASPADRAO", ContaVendas}, {"PLA_CONTAS_VENDACANCELADA", ContaCanceladas}});
    // Company 2 needs its own terminal row: abrirBalcao updates by company and name, so without
    // this row the update would touch nothing for company 2.
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA, PDVTIPOFISCAL) "
                            "VALUES (2, 'CAIXA-01', '10.0.0.1', 'SIM', 'NAO FISCAL')"));
    produtoC = produto({{QStringLiteral("EMPRESA"), 2},
                        {QStringLiteral("REFERENCIA"), QStringLiteral("C2")},
                        {QStringLiteral("DESCRICAO"), QStringLiteral("VINHO C")},
                        {QStringLiteral("PRC_VENDA"), moeda("99")},
                        {QStringLiteral("ESTOQUESALDO"), moeda("1000")},
                        {QStringLiteral("ATIVO"), QStringLiteral("SIM")}});
    // Opens company 2's register for user 7 on the clock's date, so caixaDaEmpresa(2) finds it;
    // the test sets the clock to the 30th before this runs.
    executar(QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, "
                            "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (2, 7, 'CAIXA-01', 'ABERTO', :D, '08:00:00', 0)"),
             {{"D", QVariant::fromValue(TDateTime::fromDate(relogio.now().date()))}});
    // Setup ends with company 1 active whatever was active before.
    ativar(1);
}

void TodaVendaContada::ativar(int empresa_)
{
    // The logic and its service were built for the previous company, so they are dropped before
    // the switch.
    balcao.reset();
    servicoBalcao.reset();
    empresa.DefinirEmpresaAtiva(empresa_);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
}

void TodaVendaContada::abrirBalcao(bool fiscal)
{
    // Read before the reset, since the update and the reactivation both need the current company.
    const int codigoEmpresa = empresa.DadosEmpresa().EMPRESA;
    balcao.reset();
    servicoBalcao.reset();
    // Sets the terminal's type in the database; AoExibir is then expected to report that same type
    // in FTipoVendaFiscal, which the last line checks.
    executar(QStringLiteral("UPDATE CONFIG_TERMINAIS SET PDVTIPOFISCAL = :T WHERE EMPRESA = :E AND NOME = 'CAIXA-01'"),
             {{"T", fiscal ? QStringLiteral("FISCAL") : QStringLiteral("NAO FISCAL")}, {"E", codigoEmpresa}});
    empresa.DefinirEmpresaAtiva(codigoEmpresa);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    balcao = std::make_unique<TFrmPDVLogica>(dm);
    TFrmPDVLogica* logica = balcao.get();
    // The hooks capture a raw pointer to the logic, valid only while balcao holds it; this is why
    // balcao and servicoBalcao are always reset together.
    telaBalcao = {};
    telaBalcao.ReabrirTabela = [logica] { logica->ReabrirTabela(); };
    telaBalcao.NumeroNFCe = [logica] { return logica->mNumeroNFCe; };
    telaBalcao.DefinirNumeroNFCe = [logica](int n) { logica->mNumeroNFCe = n; };
    servicoBalcao = std::make_unique<TNFCeService>(logica->Modulo(), telaBalcao);
    // The logic and the service point at each other; the logic is shown only after the link
    // exists.
    logica->ServicoNFCe = servicoBalcao.get();
    logica->AoExibir();
    ASSERT_EQ(logica->FTipoVendaFiscal, fiscal);
}

void TodaVendaContada::pagarNoBalcao(TPagamento pagamento)
{
    // A new payment screen is built on each payment, so no state leaks between sales.
    balcao->Dialogos.Pagamento = [this, pagamento](int idVenda) -> std::optional<TFrmPDVLogica::TPagamento> {
        TFrmPgtoPDVLogica pg(dm);
        // The amount received is exactly the amount asked, so no change is given and the drawer
        // holds only sales.
        pg.Dialogos.Recebimento = [](const QString&, bool, const QString&, Currency receber) {
            return std::optional<Currency>(receber);
        };
        pg.Dialogos.Parcelas = [this](Currency valor, int id) {
            TFrmGeraParcelasPDVLogica d(dm);
            d.FValorReceber = valor;
            d.FIDVenda = id;
            d.AoExibir();
            // A sale without a client (id 0 or less) is charged to the fixture's client, since
            // instalments need one.
            d.DefinirCliente(d.mIDCliente > 0 ? d.mIDCliente : cliente());
            // With the 30/60-day form this records two instalments for the sale.
            d.DefinirFormaPagto(formaDuasParcelas);
            d.GerarParcelas();
            EXPECT_TRUE(d.Gravar());
            d.AoFechar();
            return d.NomeFormaPagto();
        };
        pg.Carregar(idVenda);
        if (pagamento == TPagamento::Dinheiro)
            pg.ReceberDinheiro();
        else
            pg.ReceberParcelado();
        // Concluding is expected to finish the payment; the result is checked before it is handed
        // back to the counter.
        pg.ConcluirPagamento();
        EXPECT_EQ(pg.Resultado, TFrmPgtoPDVLogica::TResultado::Concluida);
        return TFrmPDVLogica::PagamentoDe(pg);
    };
}

int TodaVendaContada::venderNoBalcao(const QList<TItem>& itens, TPagamento pagamento, bool concluir)
{
    TFrmPDVLogica& logica = *balcao;
    // Installed on every call because the lambda captures this sale's payment kind.
    pagarNoBalcao(pagamento);
    logica.NovaVenda();
    for (const TItem& item : itens) {
        // The quantity is typed before the reference: {"A1", "2"} sets 2, then adds A1, giving one
        // line of two units.
        logica.AlterarTexto(QString::fromLatin1(item.quantidade));
        EXPECT_TRUE(logica.InformarQuantidade());
        logica.AlterarTexto(QString::fromLatin1(item.referencia));
        EXPECT_TRUE(logica.AdicionarItem()) << item.referencia;
    }
    // The sale's id is taken before concluding, so an unconcluded sale (concluir false) still
    // returns its id and stays SAIDA/ABERTO.
    const int venda = logica.VendaID();
    EXPECT_GT(venda, 0);
    if (concluir)
        EXPECT_TRUE(logica.ConcluirVenda()) << erros.join(u'|').toStdString();
    return venda;
}

int TodaVendaContada::pedidoNoBalcao(int pedido, TPagamento pagamento)
{
    TFrmPDVLogica& logica = *balcao;
    pagarNoBalcao(pagamento);
    // The order search returns the given order without asking.
    logica.Dialogos.PedidoProcurar = [pedido] { return pedido; };
    // The order's summary: import it.
    mensagens().answer(true);
    EXPECT_TRUE(logica.ImportarPedido()) << pedido;
    const int venda = logica.VendaID();
    EXPECT_GT(venda, 0);
    EXPECT_TRUE(logica.ConcluirVenda()) << erros.join(u'|').toStdString();
    return venda;
}

int TodaVendaContada::nfeNoAssistente(const QList<TItem>& itens)
{
    // The assistant opens a new NF-e, takes the fixture's client and the cash form, and moves past
    // the header before any product is added.
    TFrmCadNFeLogica l(dm.DBConexao);
    l.NovaNFe();
    l.QryVenda().setValue(QStringLiteral("ID_CLIENTE"), cliente());
    l.ClienteAlterado();
    l.QryVenda().setValue(QStringLiteral("ID_FORMAPAGTO"), formaDinheiro());
    EXPECT_TRUE(l.ProximoCabecalho());
    int linha = 0;
    for (const TItem& item : itens) {
        const QString referencia = QString::fromLatin1(item.referencia);
        // Products are looked up by reference to get the code AdicionarProduto needs.
        const int codigo = valorInteiro(QStringLiteral("SELECT CODIGO FROM CAD_PRODUTOS WHERE REFERENCIA = :R"),
                                        {{"R", referencia}});
        EXPECT_TRUE(l.AdicionarProduto(referencia, codigo, referencia));
        // Each added product is taken to land on the next row, so row 0 gets the first item's
        // quantity: {"A1", "4"} gives 4 × 10,50 = 42,00.
        EXPECT_TRUE(l.AlterarItem(linha++, QStringLiteral("QUANTIDADE"), QString::fromLatin1(item.quantidade).toInt()));
    }
    // Saved but not transmitted, the NF-e stays ABERTO, the draft status the test expects.
    EXPECT_TRUE(l.Salvar());
    return l.Venda();
}

QString TodaVendaContada::transmitirNFe(int venda)
{
    TTransmissaoNFe t(dm, modulo(), venda);
    // The internet check is stubbed, so only the simulated authority decides the outcome.
    t.VerificarInternet = [] { return true; };
    // Cleared so that the last message after a failure belongs to this transmission.
    mensagens().clear();
    // "Finalizar Nota Fiscal e baixar estoque?"
    mensagens().answer(true);
    if (t.Executar() == TFimTransmissao::Concluida)
        return {};
    // An empty string means success; otherwise the last message, for example the authority's "Uso
    // Denegado" text, or "?" when nothing was said.
    return mensagens().messages().isEmpty() ? QStringLiteral("?") : mensagens().messages().last().text;
}

bool TodaVendaContada::cancelarNaLista(TListaNFCe lista, int venda)
{
    TOperacoesNFCe operacoes(modulo(), lista);
    // A fixed justification, and status messages are swallowed, so cancelling never waits on a
    // dialog.
    operacoes.PedirJustificativa = [](const TVendaNFCe&) {
        return std::optional<QString>(QStringLiteral("CLIENTE DESISTIU DA COMPRA"));
    };
    operacoes.MostrarSituacao = [](const QString&) {};
    const std::optional<TVendaNFCe> linha = TVendaNFCe::Ler(venda);
    // A sale that cannot be read counts as not cancelled.
    if (!linha)
        return false;
    // "Deseja cancelar a venda ...?" of a non-fiscal sale that gets that far.
    if (linha->TIPO_NF == u"PDV" && linha->STATUS != u"ABERTO" && linha->OPERACAO != u"CANCELADO")
        mensagens().answer(true);
    return operacoes.Cancelar(*linha);
}

void TodaVendaContada::receberPrimeiraParcela(int venda)
{
    // Takes the instalment due first, with the code breaking ties between instalments due the same
    // day.
    const int codigo = valorInteiro(QStringLiteral("SELECT FIRST 1 CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :V "
                                                   "ORDER BY VENCIMENTO, CODIGO"),
                                    {{"V", venda}});
    const int codigoEmpresa = empresa.DadosEmpresa().EMPRESA;
    TBaixaContaReceber baixa(dm.DBConexao);
    TOperacaoBaixa op;
    op.CODIGO = codigo;
    op.EMPRESA = codigoEmpresa;
    op.ID_USUARIO = 7;
    op.PAR_CAIXAID = caixaDaEmpresa(codigoEmpresa);
    op.CAIXA_BANCO = 0;
    op.TERMINAL = QStringLiteral("CAIXA-01");
    op.NomeCliente = QStringLiteral("CLIENTE TESTE");
    TEdicaoBaixa e;
    // Pays the instalment's full value today, in cash, into the active company's open register.
    e.VALOR_PAGO = valorDinheiro(QStringLiteral("SELECT VALOR FROM FIN_CTARECEBER WHERE CODIGO = :C"), {{"C", codigo}});
    e.DATA_PAGTO = Clock::today();
    e.BANCO_CAIXA = QStringLiteral("CAIXA");
    baixa.Baixar(op, e, false);
}

int TodaVendaContada::caixaDaEmpresa(int codigoEmpresa)
{
    // The newest open register of user 7 on CAIXA-01 for the company; the test asserts the id is
    // above zero.
    return valorInteiro(QStringLiteral("SELECT FIRST 1 ID FROM CAIXA WHERE EMPRESA = :E AND ID_USUARIO = 7 "
                                       "AND NOME_TERMINAL = 'CAIXA-01' AND STATUS = 'ABERTO' ORDER BY ID DESC"),
                        {{"E", codigoEmpresa}});
}

QString TodaVendaContada::reais(Currency valor)
{
    // The 2-decimal text already uses a comma; any dot is removed, so a total such as 1.234,50
    // would read 1234,50.
    return valor.toText(2).remove(u'.');
}

namespace {

// The figure lines of a printed summary: those that start with one of the labels, blanks
// squeezed ("=Venda Bruta 147,75").
QStringList linhasDe(const QStringList& texto, const QStringList& rotulos)
{
    // Output keeps the order of the printed text, not the order of the labels.
    QStringList r;
    for (const QString& linha : texto)
        for (const QString& rotulo : rotulos)
            if (linha.startsWith(rotulo + u' ') || linha == rotulo) {
                r << linha.simplified();
                // Stops at the first matching label, so "TOTAL DA GAVETA 109,00", which also
                // starts with "TOTAL ", is taken once.
                break;
            }
    return r;
}

} // namespace

TodaVendaContada::TFiguras TodaVendaContada::figuras(int codigoEmpresa, int caixa)
{
    const int ativa = empresa.DadosEmpresa().EMPRESA;
    // Every screen below reads the active company, so the requested one is activated first and the
    // previous one is restored at the end.
    if (ativa != codigoEmpresa)
        ativar(codigoEmpresa);
    TFiguras f;

    {
        TdmDashboard dados(dm.DBConexao);
        std::unique_ptr<TFrmDashboard> painel(CriarFormulario<TFrmDashboard>(nullptr));
        painel->AtualizarGrafico();
        f.CardMes = reais(painel->DadosCards().VendaAtual);
        f.CardMesAnterior = reais(painel->DadosCards().VendaAnterior);
        for (const auto& d : painel->DadosGraficos().VendasMesAtual)
            f.LinhaDias << QStringLiteral("%1=%2").arg(d.DATA).arg(reais(d.VALOR));
        for (const auto& p : painel->DadosGraficos().ProdutosMaisVendidos)
            f.MaisVendidos << QStringLiteral("%1=%2").arg(p.NOME_PRODUTO, p.QTD_VENDIDO.toText(0));
    }

    {
        TFrmDemonstrativosLogica d(dm.DBConexao);
        d.DefinirPadroes(codigoEmpresa);
        // Sales analysis fills the cards and both twelve-month charts; Series[0] is sales, and
        // CompraVenda pairs it with Series[1] as "sales/purchases".
        EXPECT_TRUE(d.AtualizarDemonstrativo(TTipoDemonstrativo::tdAnaliseVendas));
        f.VendasLiquidas = reais(d.Cards().TOTAL_NF);
        f.QtdeVendas = d.Cards().QTDCLIENTES;
        for (int i = 0; i < d.Faturamento().Rotulos.size(); ++i)
            f.Faturamento12 << d.Faturamento().Rotulos[i] + u'=' + reais(d.Faturamento().Series[0].Valores[i]);
        for (int i = 0; i < d.CompraVenda().Rotulos.size(); ++i)
            f.CompraVenda12 << d.CompraVenda().Rotulos[i] + u'=' + reais(d.CompraVenda().Series[0].Valores[i]) + u'/' +
                                   reais(d.CompraVenda().Series[1].Valores[i]);
        // From the DRE only the lines with codes 1 and 2 are kept; the accounts grid is taken
        // whole.
        EXPECT_TRUE(d.AtualizarDemonstrativo(TTipoDemonstrativo::tdDRE));
        for (const TLinhaDRE& l : d.LinhasDRE())
            if (l.Codigo == 1 || l.Codigo == 2)
                f.DRE << QStringLiteral("%1=%2").arg(l.Codigo).arg(reais(l.Valor));
        for (const TLinhaDRE& l : d.LinhasContas())
            f.DREContas << QStringLiteral("%1:%2=%3").arg(l.Codigo).arg(l.Descricao, reais(l.Valor));
    }

    {
        TFrmCaixaLogica c(dm.DBConexao);
        // The cash book is told the company and register before its values and sales list are
        // loaded.
        c.Empresa = codigoEmpresa;
        c.Caixa = caixa;
        c.AtualizarValoresCaixa();
        c.AtualizarVendasRealizada();
        for (int i = 0; i < c.QryVendasRealizadas().rowCount(); ++i)
            f.VendasCaixa << c.QryVendasRealizadas().field(i, QStringLiteral("CODIGO")).asString();
        f.ResumoCaixa = linhasDe(c.GerarResumoFinanceiro(Clock::now()),
                                 {QStringLiteral("=Venda Bruta"), QStringLiteral("-Descontos"),
                                  QStringLiteral("-Cancelamentos"), QStringLiteral("=Venda Liquida"),
                                  QStringLiteral("Dinheiro"), QStringLiteral("Cartão"), QStringLiteral("Cheque"),
                                  QStringLiteral("TOTAL DA GAVETA")});
    }

    // F7 of the operator's register, as the sale screen prints it.
    {
        // A fresh counter logic, not balcao, so F7 reflects what the sale screen prints on opening
        // for the active company's register.
        TFrmPDVLogica logica(dm);
        logica.AoExibir();
        f.ResumoF7 = linhasDe(logica.GerarResumoCaixa(),
                              {QStringLiteral("=Venda Bruta"), QStringLiteral("-Descontos"), QStringLiteral("-Cancelamentos"),
                               QStringLiteral("=Venda Liquida"), QStringLiteral("TOTAL"), QStringLiteral("Dinheiro"),
                               QStringLiteral("TEFPos-Credito"), QStringLiteral("TEFPos-Debito"),
                               QStringLiteral("Outros em dinheiro"), QStringLiteral("TOTAL DA GAVETA")});
    }

    {
        TFrmFechamentoCaixaLogica fechamento(dm);
        fechamento.AoCriar();
        // The closing finds its register by itself; it must be the one the caller passed in.
        EXPECT_EQ(fechamento.FIdCaixa, caixa);
        fechamento.CarregarDados();
        f.Fechamento << QStringLiteral("Saldo Calculado=") + reais(fechamento.SaldoCalculado)
                     << QStringLiteral("Entradas=") + reais(fechamento.TotalEntradas)
                     << QStringLiteral("Saidas=") + reais(fechamento.TotalSaidas)
                     << QStringLiteral("Credito=") + reais(fechamento.CartaoCredito)
                     << QStringLiteral("Debito=") + reais(fechamento.CartaoDebito)
                     << QStringLiteral("Outros=") + reais(fechamento.Outros)
                     << QStringLiteral("Venda Bruta=") + reais(fechamento.VendaBruta);
    }

    // Switches back only if figuras switched, leaving the active company as it found it.
    if (ativa != codigoEmpresa)
        ativar(ativa);
    return f;
}

TodaVendaContada::TReceberDoCliente TodaVendaContada::receberDoCliente()
{
    TReceberDoCliente f;
    TFiltrosRelReceber filtros;
    // Receivables are read for March 2026, grouped and ordered by index 1.
    filtros.DataIni = QDate(2026, 3, 1);
    filtros.DataFim = QDate(2026, 3, 31);
    filtros.AgruparIndex = 1;
    filtros.OrdemDados = OrdemDadosReceber(1);
    QueryModel extrato(dm.DBConexao);
    extrato.setQuery(SqlRelatorioReceber(filtros, TTipoRelReceber::Extrato));
    VincularRelatorioReceber(extrato, filtros, 1);
    extrato.refresh();
    const TTotaisRelReceber t = TotaisRelReceber(extrato);
    f.Extrato = t.AReceber.toText(2) + u'|' + t.Pago.toText(2) + u'|' + t.Saldo.toText(2);

    TFrmCadClientesLogica clientes(dm.DBConexao);
    clientes.AtualizarHistorico(1, cliente());
    const TRotulosHistorico r = TFrmCadClientesLogica::Rotulos(clientes.Totais());
    f.Cadastro = r.Receber + u'|' + r.Pago + u'|' + r.Saldo;

    const QDateTime agora = relogio.now();
    // The dashboard's remaining and overdue receivables depend on the clock, so it is moved to 20
    // April 2026 and put back afterwards so later steps see the test's own time.
    relogio.set(QDateTime(QDate(2026, 4, 20), QTime(9, 0)));
    {
        TdmDashboard dados(dm.DBConexao);
        std::unique_ptr<TFrmDashboard> painel(CriarFormulario<TFrmDashboard>(nullptr));
        painel->AtualizarGrafico();
        f.Painel = painel->DadosFinanceiros().RestanteReceber.toText(2) + u'|' +
                   painel->DadosFinanceiros().RecebimentosAtraso.toText(2);
    }
    relogio.set(agora);
    return f;
}
