// Money goes back only the way it came, through the windows' own logic. A counter sale of 300,00
// on 0/30/60, fiscal or not, its down payment ("…/001") received with the sale: "Estornar" (F6)
// of the settlement window opened on it from the receivables' "Histórico" is refused with the
// list and key that cancel the sale, and the receivables statement, the customer register, the
// dashboard and the cash book read the same to the cent before and after; the database refuses
// the reopening whatever path tries it. The sale's second instalment received in the office is
// reversed as before, its money out of the register. The key the refusal names cancels the sale
// and takes the down payment with it. Every kind of title is reversed only through a settlement
// of its own. A denied sale's titles say it was denied, a cancelled one's that it was cancelled.
// And a cancellation, a reversal and the refusal read no register or bank movement of another
// document: the lookups by document go through the index.

#include <memory>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "catalogue/partes/TFrmCadClientesLogica.h"
#include "core/TSistemaMensagens.h"
#include "core/TfrmUniversal.h"
#include "core/dashboard/TFrmDashboard.h"
#include "core/dashboard/TdmDashboard.h"
#include "finance/caixa/TFrmCaixaLogica.h"
#include "finance/cartao/TBaixaCartao.h"
#include "finance/receber/TBaixaContaReceber.h"
#include "finance/receber/TFrmContaReceberLogica.h"
#include "finance/receber/TFrmCtaReceberBaixas.h"
#include "finance/receber/TFrmCtaReceberBaixasLogica.h"
#include "finance/receber/relatorios/TRelatoriosReceber.h"
#include "fiscal/FormulariosFiscal.h"
#include "fiscal/manutencao/TFiltroVendasNFCe.h"
#include "fiscal/manutencao/TFrmManutencaoNFCe.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "platform/money/Checkpoint.h"
#include "tests/fiscal/venda/TodaVendaContadaTeste.h"

namespace {

class VoltaComoVeio : public TodaVendaContada
{
protected:
    static constexpr int ContaBanco = 31;

    // The shop of March: a bank account of 5.000,00, the store-credit method on 0/30/60 and a
    // product of 100,00.
    void montarMes()
    {
        relogio.set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        montarLojaDoMes();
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
        // The office's user: every right of the windows below.
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, NIVEL, FK_EMPRESA, ATIVO) VALUES "
                                "(7, 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    }

    [[nodiscard]] int parcelaDaVenda(int venda, int parcela)
    {
        return valorInteiro(QStringLiteral("SELECT CODIGO FROM FIN_CTARECEBER WHERE IDVENDA = :V AND PARCELA = :P"
                                           " AND COALESCE(COMPLEMENTAR, 'NAO') <> 'SIM'"),
                            {{"V", venda}, {"P", parcela}});
    }

    // "Baixar" of a receivable in its window: `pago` typed, into the register (destino 0), the
    // bank account (1) or nowhere (2).
    void receber(int codigo, const char* pago, int destino = 0)
    {
        TFrmCtaReceberBaixasLogica l(dm.DBConexao, 1, 7, caixaDaEmpresa(1), QStringLiteral("CAIXA-01"));
        ASSERT_TRUE(l.Abrir(codigo));
        l.IniciarBaixa();
        l.NomeCliente = QStringLiteral("CLIENTE TESTE");
        l.ConfigurarDestino(destino);
        if (destino == 1)
            l.CONTA_CREDITO = QString::number(ContaBanco);
        l.VALOR_PAGO = QString::fromLatin1(pago);
        TCampoBaixa foco = TCampoBaixa::Nenhum;
        ASSERT_TRUE(l.Baixar(foco)) << mensagens().messages().last().text.toStdString();
    }

    // "Estornar (F6)" of the settlement window opened on `codigo` as the browser's "Histórico"
    // opens it, its question ("Confirma estorno do documento?") answered Yes when it is asked;
    // the last message shown.
    QString estornarComF6(int codigo, bool perguntado = true)
    {
        mensagens().clear();
        if (perguntado)
            mensagens().answer(true);
        QPointer<TFrmCtaReceberBaixas> d =
            new TFrmCtaReceberBaixas(1, 7, caixaDaEmpresa(1), QStringLiteral("CAIXA-01"));
        EXPECT_TRUE(d->Abrir(codigo, TFrmCtaReceberBaixas::TModo::Estornar));
        d->show();
        QApplication::setActiveWindow(d);
        d->activateWindow();
        EXPECT_TRUE(d->btnEstornar->isEnabled());
        QTest::keyClick(d, Qt::Key_F6);
        QCoreApplication::processEvents();
        delete d.data();
        return mensagens().messages().isEmpty() ? QString() : semUsuario(mensagens().messages().last().text);
    }

    static QString semUsuario(const QString& texto)
    {
        const QString prefixo = TSistemaMensagens::PrefixarUsuario(QString());
        return texto.startsWith(prefixo) ? texto.mid(prefixo.size()) : texto;
    }

    // What the shop's money adds up to, as each window reads it.
    struct TDinheiro
    {
        QString Extrato;    // receivables statement of March by issue date: "A Receber|Valor Pago:|Saldo a Receber:"
        QString Cadastro;   // the customer register's history: "A Receber|Recebidos|Saldo a Receber"
        QString Painel;     // dashboard on April 20: receivables left this month|overdue
        QString Livro;      // the cash book's boxes of the register: "Dinheiro|Crédito|Débito|Saldo"
        QStringList Grade;  // the cash book's movements: "species value"
        QStringList Resumo; // its printed summary's figure lines
        QStringList Fechamento; // the register's closing
        QString Banco;      // the bank account's balance

        [[nodiscard]] QStringList linhas() const
        {
            return QStringList{Extrato, Cadastro, Painel, Livro, Banco} + Grade + Resumo + Fechamento;
        }
    };

    TDinheiro dinheiro()
    {
        TDinheiro f;
        const TReceberDoCliente receber = receberDoCliente();
        f.Extrato = receber.Extrato;
        f.Cadastro = receber.Cadastro;
        f.Painel = receber.Painel;

        const int caixa = caixaDaEmpresa(1);
        TFrmCaixaLogica livro(dm.DBConexao);
        livro.Empresa = 1;
        livro.Caixa = caixa;
        livro.AtualizarValoresCaixa();
        const TTextosTotaisCaixa& b = livro.TextosTotais();
        f.Livro = b.Dinheiro + u'|' + b.Credito + u'|' + b.Debito + u'|' + b.Saldo;
        for (int i = 0; i < livro.QryValoresCaixa().rowCount(); ++i)
            f.Grade << livro.QryValoresCaixa().field(i, QStringLiteral("ESPECIE")).asString().trimmed() + u' ' +
                           livro.QryValoresCaixa().field(i, QStringLiteral("SALDO_MOVIMENTO")).asCurrency().toText(2);
        const TFiguras outras = figuras(1, caixa);
        f.Resumo = outras.ResumoCaixa;
        f.Fechamento = outras.Fechamento;
        f.Banco = valorDinheiro(QStringLiteral("SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = :C"), {{"C", ContaBanco}})
                      .toText(2);
        return f;
    }

    // Sequential and indexed reads of a table by this attachment so far.
    struct TLeituras
    {
        long long sequenciais = 0;
        long long indexadas = 0;
    };
    TLeituras leituras(const char* tabela)
    {
        Query q(dm.DBConexao, QStringLiteral(
            "SELECT COALESCE(SUM(R.MON$RECORD_SEQ_READS), 0), COALESCE(SUM(R.MON$RECORD_IDX_READS), 0)\n"
            "FROM MON$TABLE_STATS T JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID\n"
            "JOIN MON$ATTACHMENTS A ON A.MON$STAT_ID = T.MON$STAT_ID\n"
            "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND T.MON$TABLE_NAME = :T"));
        q.param(QStringLiteral("T")).setString(QString::fromLatin1(tabela));
        q.open();
        return {q.field(0).asInt64(), q.field(1).asInt64()};
    }
};

// The sale's kind and the list key that cancels it, as the refusal names them.
struct CasoEntrada
{
    const char* nome;
    bool fiscal;
    const char* ondeDesfazer;
};

void PrintTo(const CasoEntrada& c, std::ostream* os)
{
    *os << c.nome;
}

class VoltaComoVeioEntrada : public VoltaComoVeio, public testing::WithParamInterface<CasoEntrada>
{
};

TEST_P(VoltaComoVeioEntrada, TheDownPaymentGoesBackOnlyWithItsSaleAndAnOfficeReceiptAsBefore)
{
    const CasoEntrada& caso = GetParam();
    montarMes();
    if (HasFatalFailure())
        return;
    abrirBalcao(caso.fiscal);
    const int venda = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas);
    const int entrada = parcelaDaVenda(venda, 1);
    const int segunda = parcelaDaVenda(venda, 2);
    ASSERT_EQ(coluna(venda, "STATUS"), caso.fiscal ? QStringLiteral("TRANSMITIDO") : QStringLiteral("FATURADO"));

    // By hand: 300,00 accounted for, the down payment of 100,00 received, 200,00 owed (April's
    // 100,00 left on April 20 and overdue); the register holds the down payment in cash, posted
    // with the sale; the bank its 5.000,00.
    const TDinheiro antes = dinheiro();
    EXPECT_EQ(antes.Extrato, QStringLiteral("300,00|100,00|200,00"));
    EXPECT_EQ(antes.Cadastro, QStringLiteral("A Receber: R$ 300,00|Recebidos: R$ 100,00|Saldo a Receber: R$ 200,00"));
    EXPECT_EQ(antes.Painel, QStringLiteral("100,00|100,00"));
    EXPECT_EQ(antes.Livro, QStringLiteral("100,00|100,00|0,00|100,00"));
    EXPECT_EQ(antes.Grade, QStringList{QStringLiteral("DINHEIRO 100,00")});
    EXPECT_EQ(antes.Banco, QStringLiteral("5.000,00"));

    // The receivables browser's "Histórico" lists the down payment and offers "Estornar".
    {
        TFrmContaReceberLogica browser(dm.DBConexao, 1, QStringLiteral("FrmContaReceber"));
        browser.DefinirCliente(cliente(), QStringLiteral("CLIENTE TESTE"));
        browser.AbrirTitulos();
        browser.DefinirPagina(TFrmContaReceberLogica::TPagina::Historico);
        ASSERT_EQ(browser.Baixados().rowCount(), 1);
        EXPECT_EQ(browser.TituloDaLinha(true, 0), std::optional<int>(entrada));
        EXPECT_TRUE(browser.Botoes().Estornar);
    }
    // F6 is refused, naming the sale and where it is cancelled; nothing was asked or written.
    const QString documento = QStringLiteral("%1/001").arg(venda);
    EXPECT_EQ(estornarComF6(entrada, false),
              QStringLiteral("O documento %1 é a entrada da venda %2, recebida com a própria venda: o seu dinheiro está "
                             "no lançamento da venda no caixa, não numa baixa deste título, e só sai com a venda.\r\n%3\r\n"
                             "Nada foi estornado.")
                  .arg(documento)
                  .arg(venda)
                  .arg(QString::fromUtf8(caso.ondeDesfazer)));
    EXPECT_EQ(mensagens().messages().size(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(QUITADO) || '|' || VALOR_PAGO FROM FIN_CTARECEBER WHERE CODIGO = :C"),
                    {{"C", entrada}}),
              QStringLiteral("SIM|100.0000"));
    EXPECT_EQ(dinheiro().linhas(), antes.linhas());

    // The posting itself refuses it under the title's lock, whatever the window checked before.
    {
        TBaixaContaReceber baixa(dm.DBConexao);
        TOperacaoBaixa op;
        op.CODIGO = entrada;
        op.EMPRESA = 1;
        op.ID_USUARIO = 7;
        op.PAR_CAIXAID = caixaDaEmpresa(1);
        op.TERMINAL = QStringLiteral("CAIXA-01");
        try {
            baixa.Estornar(op);
            ADD_FAILURE() << "the down payment was reversed";
        } catch (const TErroBaixa& e) {
            EXPECT_EQ(e.mensagem(), TBaixaContaReceber::RecusaEstorno(dm.DBConexao, entrada));
            EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("O documento %1 é a entrada").arg(documento)));
        }
    }
    EXPECT_EQ(dinheiro().linhas(), antes.linhas());

    // A receipt of the office: the second instalment received in cash, then reversed as before.
    receber(segunda, "100,00");
    if (HasFatalFailure())
        return;
    const TDinheiro recebida = dinheiro();
    EXPECT_EQ(recebida.Extrato, QStringLiteral("300,00|200,00|100,00"));
    EXPECT_EQ(recebida.Cadastro, QStringLiteral("A Receber: R$ 300,00|Recebidos: R$ 200,00|Saldo a Receber: R$ 100,00"));
    EXPECT_EQ(recebida.Painel, QStringLiteral("0,00|0,00"));
    EXPECT_EQ(recebida.Livro, QStringLiteral("200,00|200,00|0,00|200,00"));
    EXPECT_EQ(recebida.Grade, (QStringList{QStringLiteral("DINHEIRO 100,00"), QStringLiteral("DINHEIRO 100,00")}));
    EXPECT_EQ(estornarComF6(segunda), QStringLiteral("Documento %1/002 foi reaberto.").arg(venda));
    const TDinheiro estornada = dinheiro();
    // Owed again, and its 100,00 out of the register by the reversal's debit.
    EXPECT_EQ(estornada.Extrato, antes.Extrato);
    EXPECT_EQ(estornada.Cadastro, antes.Cadastro);
    EXPECT_EQ(estornada.Painel, antes.Painel);
    EXPECT_EQ(estornada.Livro, QStringLiteral("100,00|200,00|100,00|100,00"));
    EXPECT_EQ(estornada.Grade, (QStringList{QStringLiteral("DINHEIRO 100,00"), QStringLiteral("DINHEIRO 100,00"),
                                            QStringLiteral("DINHEIRO -100,00")}));
    EXPECT_EQ(estornada.Banco, antes.Banco);

    // The key the refusal names: the office's NFC-e list cancels the sale, and the down payment
    // leaves with it, its amount received with it.
    if (caso.fiscal) {
        ASSERT_TRUE(cancelarNaLista(TListaNFCe::Escritorio, venda)) << mensagens().messages().last().text.toStdString();
    } else {
        std::unique_ptr<TfrmUniversal> janela(CriarFrmManutencaoNFCe(nullptr));
        auto* lista = dynamic_cast<TFrmManutencaoNFCe*>(janela.get());
        ASSERT_TRUE(lista);
        janela->show();
        QCoreApplication::processEvents();
        auto* abas = janela->findChild<QTabBar*>(QStringLiteral("TabSet1"));
        abas->setCurrentIndex(TFiltroVendasNFCe::AbaSemDocumento);
        ASSERT_EQ(abas->tabText(abas->currentIndex()), QStringLiteral("Sem Documento Fiscal"));
        lista->FiltrarVendas();
        const int linha = lista->Vendas().rowOfKey(venda);
        ASSERT_GE(linha, 0);
        auto* grade = janela->findChild<QTableView*>(QStringLiteral("DBGridVendas"));
        grade->setCurrentIndex(lista->Vendas().index(linha, 0));
        mensagens().answer(true);
        QTest::keyClick(janela.get(), Qt::Key_F2);
        ASSERT_EQ(coluna(venda, "OPERACAO"), QStringLiteral("CANCELADO")) << mensagens().messages().last().text.toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(QUITADO) || '|' || VALOR_PAGO FROM FIN_CTARECEBER WHERE CODIGO = :C"),
                    {{"C", entrada}}),
              QStringLiteral("CENCELADO|0.0000"));
    EXPECT_TRUE(valor(QStringLiteral("SELECT OBSERVACAO FROM FIN_CTARECEBER WHERE CODIGO = :C"), {{"C", entrada}})
                    .endsWith(QStringLiteral(" - ENTRADA CANCELADA COM A VENDA ID:%1").arg(venda)));
    const TDinheiro cancelada = dinheiro();
    EXPECT_EQ(cancelada.Extrato, QStringLiteral("0,00|0,00|0,00"));
    EXPECT_EQ(cancelada.Cadastro, QStringLiteral("A Receber: R$ 0,00|Recebidos: R$ 0,00|Saldo a Receber: R$ 0,00"));
    EXPECT_EQ(cancelada.Painel, QStringLiteral("0,00|0,00"));
    // The down payment's cash leaves the register with the sale: the office's receipt and its
    // reversal are what is left.
    EXPECT_EQ(cancelada.Livro, QStringLiteral("0,00|100,00|100,00|0,00"));
}

INSTANTIATE_TEST_SUITE_P(
    Vendas, VoltaComoVeioEntrada,
    testing::Values(CasoEntrada{"NonFiscal", false,
                                "Para desfazê-la, cancele a venda na lista \"Manutenção NFC-e\", aba \"Sem Documento "
                                "Fiscal\": \"F2 | Cancelar\"."},
                    CasoEntrada{"NFCe", true,
                                "Para desfazê-la, cancele a venda na lista \"Manutenção NFC-e\", aba \"Transmitidos\": "
                                "\"F2 | Cancelar\"."}),
    [](const testing::TestParamInfo<CasoEntrada>& p) { return std::string(p.param.nome); });

// Each path that could reopen the down payment: the database refuses it with its own sentence
// and the title stays received.
struct CasoCaminho
{
    const char* nome;
    const char* sql;
};

void PrintTo(const CasoCaminho& c, std::ostream* os)
{
    *os << c.nome;
}

class VoltaComoVeioBanco : public VoltaComoVeio, public testing::WithParamInterface<CasoCaminho>
{
};

TEST_P(VoltaComoVeioBanco, TheDatabaseRefusesToReopenADownPaymentByAnyPath)
{
    montarMes();
    if (HasFatalFailure())
        return;
    abrirBalcao(false);
    const int venda = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas);
    const int entrada = parcelaDaVenda(venda, 1);
    try {
        executar(QString::fromLatin1(GetParam().sql), {{"C", entrada}, {"CX", caixaDaEmpresa(1)}});
        ADD_FAILURE() << "the down payment was reopened";
    } catch (const DbError& e) {
        EXPECT_EQ(e.userText(), QStringLiteral("O título %1 foi recebido com a venda %2: o seu dinheiro está no "
                                               "lançamento da venda, não numa baixa do título, e só sai com o "
                                               "cancelamento da venda. Nada foi estornado.")
                                    .arg(entrada)
                                    .arg(venda));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(QUITADO) || '|' || VALOR_PAGO FROM FIN_CTARECEBER WHERE CODIGO = :C"),
                    {{"C", entrada}}),
              QStringLiteral("SIM|100.0000"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE DOCUMENTO = 'CTARECEBER:' || :C"),
                    {{"C", entrada}}),
              QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Caminhos, VoltaComoVeioBanco,
    testing::Values(CasoCaminho{"TheReversalProcedure",
                                "EXECUTE PROCEDURE SPFIN_CTARECEBER_BAIXAR(1, :C, NULL, 'ESTORNAR', :CX, 0, 'CAIXA-01', 7, "
                                "'ESTORNO')"},
                    CasoCaminho{"AnUpdateToOpen", "UPDATE FIN_CTARECEBER SET QUITADO = 'NAO' WHERE CODIGO = :C AND CAST(:CX AS INTEGER) > 0"},
                    CasoCaminho{"AnUpdateToNoState",
                                "UPDATE FIN_CTARECEBER SET QUITADO = NULL, VALOR_PAGO = 0 WHERE CODIGO = :C AND CAST(:CX AS INTEGER) > 0"}),
    [](const testing::TestParamInfo<CasoCaminho>& p) { return std::string(p.param.nome); });

// Every kind of title the shop settles, reversed: what its settlement moved goes back, and a
// title whose money came in by another movement than its own is refused.
struct CasoTitulo
{
    const char* nome;
    // 0 the sale's down payment; 1 its second instalment received into the register; 2 into the
    // bank account; 3 with "NAO" (no money moved); 4 a card instalment of the sale settled
    // without a movement of its own.
    int tipo;
    bool estorna;
    // The register's cash boxes "Dinheiro|Crédito|Débito|Saldo", the down payment's 100,00 in.
    const char* caixaDepois;
    const char* bancoDepois;  // the bank account's balance
};

void PrintTo(const CasoTitulo& c, std::ostream* os)
{
    *os << c.nome;
}

class VoltaComoVeioTitulos : public VoltaComoVeio, public testing::WithParamInterface<CasoTitulo>
{
};

TEST_P(VoltaComoVeioTitulos, EachTitleIsReversedOnlyTheWayItsMoneyCame)
{
    const CasoTitulo& caso = GetParam();
    montarMes();
    if (HasFatalFailure())
        return;
    abrirBalcao(false);
    const int venda = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas);
    const int segunda = parcelaDaVenda(venda, 2);
    if (caso.tipo == 4) {
        // A card instalment an older version left settled with no credit of its own: the card's
        // reversal has nothing to take back.
        const int cartao = valorInteiro(QStringLiteral(
            "INSERT INTO FIN_CARTAO (EMPRESA, VALOR, PARCELA, VENCIMENTO, TIPO, TIPO_CARTAO, ESPECIE, QUITADO,"
            " VALOR_PAGO, DATA_PAGTO, DOCUMENTO, DATA) VALUES (1, 50, 1, '2026-04-01', 'RECEBER', 'CREDITO',"
            " 'CARTAO CREDITO', 'SIM', 50, '2026-03-02', 'CARTAO-1', '2026-03-02') RETURNING CODIGO"));
        TBaixaCartao baixa(dm.DBConexao, {1, 7, QStringLiteral("CAIXA-01")});
        try {
            baixa.EstornarTitulo(cartao);
            ADD_FAILURE() << "reversed";
        } catch (const TErroCartao& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Movimento bancário não encontrado!"));
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(QUITADO) || '|' || VALOR_PAGO FROM FIN_CARTAO WHERE CODIGO = :C"),
                        {{"C", cartao}}),
                  QStringLiteral("SIM|50.0000"));
        return;
    }
    const int titulo = caso.tipo == 0 ? parcelaDaVenda(venda, 1) : segunda;
    if (caso.tipo > 0)
        receber(segunda, "100,00", caso.tipo - 1);
    if (HasFatalFailure())
        return;
    const QString mensagem = estornarComF6(titulo, caso.tipo != 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT TRIM(QUITADO) FROM FIN_CTARECEBER WHERE CODIGO = :C"), {{"C", titulo}}),
              caso.estorna ? QStringLiteral("NAO") : QStringLiteral("SIM"))
        << mensagem.toStdString();
    EXPECT_EQ(mensagem.endsWith(QStringLiteral("foi reaberto.")), caso.estorna) << mensagem.toStdString();
    const TDinheiro depois = dinheiro();
    EXPECT_EQ(depois.Livro, QString::fromLatin1(caso.caixaDepois));
    EXPECT_EQ(depois.Banco, QString::fromLatin1(caso.bancoDepois));
    EXPECT_EQ(depois.Extrato, caso.estorna || caso.tipo == 0 ? QStringLiteral("300,00|100,00|200,00")
                                                             : QStringLiteral("300,00|200,00|100,00"));
}

INSTANTIATE_TEST_SUITE_P(
    Titulos, VoltaComoVeioTitulos,
    testing::Values(CasoTitulo{"DownPaymentRefused", 0, false, "100,00|100,00|0,00|100,00", "5.000,00"},
                    CasoTitulo{"ReceivedIntoTheRegister", 1, true, "100,00|200,00|100,00|100,00", "5.000,00"},
                    CasoTitulo{"ReceivedIntoTheBank", 2, true, "100,00|100,00|0,00|100,00", "5.000,00"},
                    CasoTitulo{"SettledMovingNoMoney", 3, true, "100,00|100,00|0,00|100,00", "5.000,00"},
                    CasoTitulo{"CardInstalmentWithoutItsOwnCredit", 4, false, "", ""}),
    [](const testing::TestParamInfo<CasoTitulo>& p) { return std::string(p.param.nome); });

// The lookups by a title's document go through the index: on a shop with other documents'
// register and bank movements, a cancellation, an office receipt's reversal and a down payment's
// refused reversal read none of those movements one after the other.
struct CasoLeitura
{
    const char* nome;
    int operacao;  // 0 the office list's cancellation; 1 the receipt's reversal; 2 the refusal
};

void PrintTo(const CasoLeitura& c, std::ostream* os)
{
    *os << c.nome;
}

class VoltaComoVeioIndice : public VoltaComoVeio, public testing::WithParamInterface<CasoLeitura>
{
};

TEST_P(VoltaComoVeioIndice, NoOtherDocumentsMovementIsReadOneByOne)
{
    montarMes();
    if (HasFatalFailure())
        return;
    abrirBalcao(false);
    const int venda = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas);
    const int segunda = parcelaDaVenda(venda, 2);
    receber(segunda, "100,00");
    // Other documents' movements: a year's worth in miniature, in a register closed before and in
    // the bank account (receipts of other titles among them, each linked to its title as a
    // settlement writes it).
    executar(QStringLiteral("INSERT INTO CAIXA (ID, EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, DATA_ABRE_CAIXA, "
                            "HORA_ABRE_CAIXA, VLR_ABRE_CAIXA) VALUES (9001, 1, 8, 'CAIXA-02', 'ABERTO', '2026-03-01', "
                            "'08:00:00', 0)"));
    {
        Query registro(dm.DBConexao, QStringLiteral("INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, DATA, TIPO_MOVIMENTO, "
                                                 "ESPECIE, DC, VLR_CREDITO, VLR_DEBITO, DOCUMENTO, ID_CTARECEBER, "
                                                 "EFETIVADO) VALUES (9001, 1, '2026-03-01', :T, 'DINHEIRO', 'CREDITO', "
                                                 "1, 0, :DOC, :TIT, 'SIM')"));
        Query bancario(dm.DBConexao, QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DATA, DC, "
                                                 "VLR_CREDITO, VLR_DEBITO, DOCUMENTO, ID_CTARECEBER, EFETIVADO) "
                                                 "VALUES (1, :CONTA, '2026-03-01', 'CREDITO', 1, 0, :DOC, :TIT, "
                                                 "'SIM')"));
        for (int i = 0; i < 2000; ++i) {
            registro.param(QStringLiteral("T")).setString(i % 2 ? QStringLiteral("VENDA") : QStringLiteral("DUPLICATA-RE"));
            registro.param(QStringLiteral("DOC")).setString(i % 2 ? QString::number(800000 + i)
                                                               : QStringLiteral("CTARECEBER:%1").arg(900000 + i));
            if (i % 2)
                registro.param(QStringLiteral("TIT")).setNull();
            else
                registro.param(QStringLiteral("TIT")).setInteger(900000 + i);
            registro.execute();
            bancario.param(QStringLiteral("CONTA")).setInteger(ContaBanco);
            bancario.param(QStringLiteral("DOC")).setString(QStringLiteral("CTARECEBER:%1").arg(950000 + i));
            bancario.param(QStringLiteral("TIT")).setInteger(950000 + i);
            bancario.execute();
        }
    }
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'FECHADO' WHERE ID = 9001"));
    // The attachment's monitoring counts a reading by document that no index serves.
    {
        const TLeituras antes = leituras("CAIXA_MOVIMENTO");
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE DOCUMENTO || '' = 'CTARECEBER:0'")),
                  QStringLiteral("0"));
        EXPECT_GE(leituras("CAIXA_MOVIMENTO").sequenciais - antes.sequenciais, 2000);
    }
    const TLeituras caixaAntes = leituras("CAIXA_MOVIMENTO");
    const TLeituras bancoAntes = leituras("CONTA_CORRENTE_MOVIMENTO");
    switch (GetParam().operacao) {
    case 0:
        ASSERT_TRUE(cancelarNaLista(TListaNFCe::Escritorio, venda)) << mensagens().messages().last().text.toStdString();
        break;
    case 1:
        EXPECT_EQ(estornarComF6(segunda), QStringLiteral("Documento %1/002 foi reaberto.").arg(venda));
        break;
    default:
        EXPECT_TRUE(estornarComF6(parcelaDaVenda(venda, 1), false).endsWith(QStringLiteral("Nada foi estornado.")));
        break;
    }
    const TLeituras caixaDepois = leituras("CAIXA_MOVIMENTO");
    const TLeituras bancoDepois = leituras("CONTA_CORRENTE_MOVIMENTO");
    EXPECT_EQ(caixaDepois.sequenciais - caixaAntes.sequenciais, 0);
    EXPECT_EQ(bancoDepois.sequenciais - bancoAntes.sequenciais, 0);
    // Only the sale's and the title's own rows, through their keys: far from the 2000 others.
    EXPECT_LT(caixaDepois.indexadas - caixaAntes.indexadas, 50);
    EXPECT_LT(bancoDepois.indexadas - bancoAntes.indexadas, 50);
}

INSTANTIATE_TEST_SUITE_P(Operacoes, VoltaComoVeioIndice,
                         testing::Values(CasoLeitura{"Cancellation", 0}, CasoLeitura{"OfficeReceiptReversal", 1},
                                         CasoLeitura{"DownPaymentRefused", 2}),
                         [](const testing::TestParamInfo<CasoLeitura>& p) { return std::string(p.param.nome); });

// A denied sale's titles say it was denied, a cancelled one's that it was cancelled: the open
// instalment, the down payment and the instalment received in the office, reversed afterwards.
struct CasoNota
{
    const char* nome;
    bool denegada;
    const char* aberta;
    const char* entrada;
    const char* estornada;
};

void PrintTo(const CasoNota& c, std::ostream* os)
{
    *os << c.nome;
}

class VoltaComoVeioNota : public VoltaComoVeio, public testing::WithParamInterface<CasoNota>
{
};

TEST_P(VoltaComoVeioNota, EachTitleSaysWhatHappenedToItsSale)
{
    const CasoNota& caso = GetParam();
    montarMes();
    if (HasFatalFailure())
        return;
    abrirBalcao(caso.denegada);
    int venda = 0;
    if (caso.denegada) {
        // Issued off-line, its second instalment received in the office; the office sends it
        // later and the authority denies it.
        autoridade->queda(TAutoridadeSimulada::TQueda::ConexaoRecusada);
        venda = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas);
        ASSERT_EQ(coluna(venda, "STATUS"), QStringLiteral("CONTIGENCIA"));
        receber(parcelaDaVenda(venda, 2), "100,00");
        if (HasFatalFailure())
            return;
        relogio.set(relogio.now().addSecs(6 * 3600));
        autoridade->restabelecer();
        autoridade->roteirizarProximos(302, 1, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
        mensagens().clear();
        mensagens().answer(true); // "Lançar o estorno no caixa ..., aberto agora?"
        QStringList ditas;
        try {
            TOperacoesNFCe(modulo(), TListaNFCe::Escritorio).Reenviar(*TVendaNFCe::Ler(venda));
        } catch (const std::exception& e) {
            // The authority's refusal is told as the engine's message.
            ditas << QString::fromUtf8(e.what());
        }
        for (const auto& m : mensagens().messages())
            ditas << m.text;
        ASSERT_EQ(coluna(venda, "STATUS"), QStringLiteral("DENEGADO")) << ditas.join(u'|').toStdString();
    } else {
        venda = venderNoBalcao({{"P3", "3"}}, TPagamento::DuasParcelas);
        receber(parcelaDaVenda(venda, 2), "100,00");
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(cancelarNaLista(TListaNFCe::Escritorio, venda)) << mensagens().messages().last().text.toStdString();
    }
    // The office's receipt reversed after the sale left force: cancelled, never owed.
    EXPECT_TRUE(estornarComF6(parcelaDaVenda(venda, 2)).contains(QStringLiteral("ficou cancelado")));
    const auto nota = [&](int parcela) {
        return valor(QStringLiteral("SELECT TRIM(QUITADO) || '|' || OBSERVACAO FROM FIN_CTARECEBER WHERE CODIGO = :C"),
                     {{"C", parcelaDaVenda(venda, parcela)}});
    };
    EXPECT_EQ(nota(1), QString::fromLatin1(caso.entrada).arg(venda));
    EXPECT_EQ(nota(2), QString::fromLatin1(caso.estornada).arg(venda));
    EXPECT_TRUE(nota(3).startsWith(QString::fromLatin1(caso.aberta).arg(venda))) << nota(3).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Notas, VoltaComoVeioNota,
    testing::Values(CasoNota{"Cancelled", false, "CENCELADO| - CANCELADO VENDA ID:%1",
                             "CENCELADO| - ENTRADA CANCELADA COM A VENDA ID:%1",
                             "CENCELADO| - ESTORNADO E CANCELADO: VENDA ID:%1 CANCELADA"},
                    CasoNota{"Denied", true, "CENCELADO| - CANCELADO: VENDA DENEGADA ID:%1",
                             "CENCELADO| - ENTRADA CANCELADA COM A VENDA DENEGADA ID:%1",
                             "CENCELADO| - ESTORNADO E CANCELADO: VENDA ID:%1 DENEGADA"}),
    [](const testing::TestParamInfo<CasoNota>& p) { return std::string(p.param.nome); });

} // namespace
