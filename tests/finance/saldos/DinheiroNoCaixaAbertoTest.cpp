// Money lands only in a register open now, a conference credits what was counted, and each
// company's money stays its own. On the shop's Firebird server one attachment holds a writer's
// dialog while another closes its register, and two attachments confer one register; on the
// test database the database's own refusals, the closing that sums again, the safe's supply, PIX
// of two companies and the receivables of a sale not in force.

#include <functional>
#include <memory>

#include <QFile>

#include <gtest/gtest.h>

#include "core/TUtilitarios.h"
#include "core/caixa/TCancelamentoFinanceiroVenda.h"
#include "core/caixa/TTravaCaixa.h"
#include "finance/cofre/TPostagemCofre.h"
#include "finance/receber/TBaixaContaReceber.h"
#include "finance/receber/TFrmContaReceberLogica.h"
#include "platform/db/DbError.h"
#include "pos/caixa/TMovimentoCaixaLogica.h"
#include "pos/venda/TConclusaoVenda.h"
#include "pos/venda/TExclusaoVenda.h"
#include "tests/pos/caixa/CaixaTeste.h"
#include "tests/support/TestServer.h"

namespace {

// Company 1 with safe 1 holding 1000, account 4 holding 1000, and user 7's register open on
// "CAIXA-01" with 100.
class DinheiroNoCaixaAberto : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        cofre(1, "1000");
        conta(4, "1000");
        FCaixa = turno("100");
    }

    // An open counter sale of `caixa` whose payment screen stored `dinheiro` in cash and `pix` by
    // PIX, as the screen leaves it before the conclusion.
    int vendaPaga(int caixa, const char* dinheiro, const char* pix = "0")
    {
        const int v = inserirVenda();
        executar(QStringLiteral("UPDATE VENDAS SET ID_CAIXA = :C, TIPO_NF = 'PDV', OPERACAO = 'SAIDA', ID_USUARIO = 7,"
                                " TOTAL_NF = :T, VALORRECEBIDO = :T, VALORDINHEIRO = :D, VLR_PIX = :P WHERE CODIGO = :V"),
                 {{"C", caixa},
                  {"T", QVariant::fromValue(this->dinheiro(dinheiro) + this->dinheiro(pix))},
                  {"D", moeda(dinheiro)},
                  {"P", moeda(pix)},
                  {"V", v}});
        return v;
    }
    // The payment screen's conclusion of the sale, the window holding register `caixa`.
    void concluir(int venda, int caixa)
    {
        TConclusaoVenda conclusao(dm);
        conclusao.Registro.DefinirDaSessao(QStringLiteral("PDV"), false);
        ASSERT_EQ(conclusao.Finalizar(venda, caixa), TConclusaoVenda::TFinal::Concluida);
    }
    // An open receivable of 30,00 of company 1 (of sale `venda` when above 0).
    int titulo(int venda = 0, const char* quitado = "NAO")
    {
        Query q(dm.DBConexao, QStringLiteral("INSERT INTO FIN_CTARECEBER (EMPRESA, CLIENTE, DATA, VENCIMENTO, DOCUMENTO,"
                                             " VALOR, VALOR_SALDO, QUITADO, ESPECIE, IDVENDA) VALUES (1, 0, '2025-07-01',"
                                             " '2025-08-01', 'D1', 30, 30, :Q, 'CREDITOLOJA', :V) RETURNING CODIGO"));
        q.param(QStringLiteral("Q")).setString(QString::fromLatin1(quitado));
        if (venda > 0)
            q.param(QStringLiteral("V")).setInteger(venda);
        else
            q.param(QStringLiteral("V")).setNull();
        q.execute();
        return q.field(0).asInteger();
    }
    // The receivables window's cash settlement of title `codigo` into register `caixa`.
    void receberEmDinheiro(Connection& c, int codigo, int caixa)
    {
        TOperacaoBaixa op;
        op.CODIGO = codigo;
        op.EMPRESA = 1;
        op.ID_USUARIO = 7;
        op.PAR_CAIXAID = caixa;
        op.CAIXA_BANCO = 0;
        op.TERMINAL = QStringLiteral("CAIXA-01");
        op.NomeCliente = QStringLiteral("CLIENTE");
        TEdicaoBaixa e;
        e.VALOR_PAGO = dinheiro("30");
        e.DATA_PAGTO = QDate(2025, 7, 31);
        e.BANCO_CAIXA = QStringLiteral("CAIXA");
        TBaixaContaReceber(c).Baixar(op, e, false);
    }
    // The closed registers whose stored totals differ from their movements in force.
    QString conferirTotais()
    {
        return valor(QStringLiteral(
            "SELECT COUNT(*) FROM CAIXA C WHERE C.STATUS = 'FECHADO' AND (C.VLR_CAIXA_DINHEIRO <>"
            "   (SELECT COALESCE(SUM(IIF(M.DC = 'CREDITO' AND M.TIPO_MOVIMENTO <> 'ABERTURA'"
            "     AND M.ESPECIE = 'DINHEIRO', M.VLR_CREDITO, 0)), 0) FROM CAIXA_MOVIMENTO M"
            "     WHERE M.ID_CAIXA = C.ID AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO')"
            "   OR C.VLR_TOTAL_RECEBIDO <> (SELECT COALESCE(SUM(IIF(M.DC = 'CREDITO' AND"
            "     M.TIPO_MOVIMENTO <> 'ABERTURA', M.VLR_CREDITO, 0)), 0) FROM CAIXA_MOVIMENTO M"
            "     WHERE M.ID_CAIXA = C.ID AND M.ESTORNADO = 'NAO' AND M.STATUS_MOVIMENTO = 'ATIVO'))"));
    }
    int movimentosDoCaixa(int caixa)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :C"), {{"C", caixa}});
    }

    int FCaixa = 0;
};

// --- Two attachments on the server ----------------------------------------------------------

// What a writer's dialog holds open on attachment A; confirming it gives True when it wrote.
using TConfirmar = std::function<bool()>;

class ServidorDinheiroNoCaixaAberto;

struct CasoEscritor
{
    const char* nome;
    std::function<TConfirmar(ServidorDinheiroNoCaixaAberto&)> abrir;
};

void PrintTo(const CasoEscritor& c, std::ostream* os)
{
    *os << c.nome;
}

class ServidorDinheiroNoCaixaAberto : public DinheiroNoCaixaAberto, public ::testing::WithParamInterface<CasoEscritor>
{
public:
    // Public for the table's writers.
    TdmConexao& A() { return dm; }
    int Caixa() const { return FCaixa; }
    int Venda(const char* d) { return vendaPaga(FCaixa, d); }
    int Titulo() { return titulo(); }
    void Receber(int codigo) { receberEmDinheiro(dm.DBConexao, codigo, FCaixa); }

protected:
    void SetUp() override
    {
        DinheiroNoCaixaAberto::SetUp();
        // Attachment A is the program's data module; attachment B another terminal's.
        if (!paraOServidor(QStringLiteral("dinheiro-caixa-aberto"), FOutro))
            GTEST_SKIP() << TestServer::motivo().toStdString();
    }
    void TearDown() override
    {
        voltarDoServidor(FOutro);
        DinheiroNoCaixaAberto::TearDown();
    }
    // B closes user 7's register from its own terminal, as its dialog does.
    void fecharPeloOutro()
    {
        tela.answer(true);
        ASSERT_EQ(FecharCaixaDoOperador(FOutro), FCaixa) << ultimaMensagem().toStdString();
    }

    TdmConexao FOutro;
};

// A holds the writer's dialog, B closes A's register, A confirms: refused by name, nothing in
// the closed register, and every stored total still equals its movements.
TEST_P(ServidorDinheiroNoCaixaAberto, OpenDialogLearnsAtItsWriteThatTheRegisterClosed)
{
    const TConfirmar confirmar = GetParam().abrir(*this);
    ASSERT_TRUE(confirmar);
    fecharPeloOutro();
    const int antes = movimentosDoCaixa(FCaixa);
    tela.clear();
    bool escreveu = true;
    QString recusa;
    try {
        escreveu = confirmar();
    } catch (const TCaixaFechado& e) {
        escreveu = false;
        recusa = e.mensagem();
    }
    EXPECT_FALSE(escreveu);
    if (recusa.isEmpty())
        recusa = textosMensagens().join(u'\n');
    EXPECT_TRUE(recusa.contains(QStringLiteral("O caixa %1 não está aberto").arg(FCaixa))) << recusa.toStdString();
    EXPECT_EQ(movimentosDoCaixa(FCaixa), antes);
    EXPECT_EQ(conferirTotais(), QStringLiteral("0"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO FROM VIEW_COFRE_SALDO WHERE CODIGO = 1")),
              QStringList{QStringLiteral("1000")});
}

TConfirmar dialogoDeCaixa(ServidorDinheiroNoCaixaAberto& t, TMovimentoCaixaLogica::TOperacao operacao)
{
    auto d = std::make_shared<TMovimentoCaixaLogica>(t.A(), operacao);
    d->AoCriar();
    d->IDOperadorTexto = QStringLiteral("7");
    if (!d->CarregarOperador() || d->FIDCaixa != t.Caixa())
        return {};
    d->Senha = QStringLiteral("SEGREDO");
    d->ValorTexto = QStringLiteral("10,00");
    return [d] { return d->Concluir(); };
}

INSTANTIATE_TEST_SUITE_P(
    Escritores, ServidorDinheiroNoCaixaAberto,
    ::testing::Values(
        CasoEscritor{"Sangria",
                     [](ServidorDinheiroNoCaixaAberto& t) {
                         return dialogoDeCaixa(t, TMovimentoCaixaLogica::TOperacao::Sangria);
                     }},
        CasoEscritor{"Suprimento",
                     [](ServidorDinheiroNoCaixaAberto& t) {
                         return dialogoDeCaixa(t, TMovimentoCaixaLogica::TOperacao::Suprimento);
                     }},
        CasoEscritor{"ConclusaoDoPagamento",
                     [](ServidorDinheiroNoCaixaAberto& t) -> TConfirmar {
                         const int venda = t.Venda("20");
                         TdmConexao& a = t.A();
                         const int caixa = t.Caixa();
                         return [&a, venda, caixa] {
                             TConclusaoVenda conclusao(a);
                             conclusao.Registro.DefinirDaSessao(QStringLiteral("PDV"), false);
                             return conclusao.Finalizar(venda, caixa) == TConclusaoVenda::TFinal::Concluida;
                         };
                     }},
        CasoEscritor{"RecebimentoEmDinheiro",
                     [](ServidorDinheiroNoCaixaAberto& t) -> TConfirmar {
                         const int codigo = t.Titulo();
                         return [&t, codigo] {
                             t.Receber(codigo);
                             return true;
                         };
                     }}),
    [](const auto& caso) { return std::string(caso.param.nome); });

using ServidorDinheiroNoCaixaAbertoConferencia = ServidorDinheiroNoCaixaAberto;

// Two attachments confer the same closed register and both confirm what they counted: the one
// whose rows were replaced is refused and writes nothing, the other credits what it counted.
TEST_F(ServidorDinheiroNoCaixaAbertoConferencia, TwoConferencesOfOneRegisterCreditOnce)
{
    concluir(vendaPaga(FCaixa, "30"), FCaixa);
    fecharPeloOutro();
    auto pendentes = [](Connection& c, int caixa) {
        QList<TPostagemCofre::TValorConferido> r;
        Query q(c, QStringLiteral("SELECT CODIGO, VALOR_CAIXA FROM COFRE_MOVIMENTO WHERE ID_CAIXA = :C"
                                  " AND TIPO_MOVIMENTO = 'CONFERENCIA' AND CONFERIDO = 'NAO' ORDER BY CODIGO"));
        q.param(QStringLiteral("C")).setInteger(caixa);
        for (q.open(); !q.eof(); q.next())
            r.append({q.field(0).asInteger(), q.field(1).asCurrency()});
        return r;
    };
    TPostagemCofre a(dm.DBConexao);
    TPostagemCofre b(FOutro.DBConexao);
    ASSERT_EQ(a.ConferirCaixa(1, FCaixa, 1, 7, QStringLiteral("ANA"), QStringLiteral("CAIXA-01")), 1);
    const auto contadosA = pendentes(dm.DBConexao, FCaixa);
    ASSERT_EQ(b.ConferirCaixa(1, FCaixa, 1, 7, QStringLiteral("ANA"), QStringLiteral("CAIXA-02")), 1);
    const auto contadosB = pendentes(FOutro.DBConexao, FCaixa);
    ASSERT_EQ(contadosA.size(), 1);
    ASSERT_EQ(contadosB.size(), 1);
    QString recusa;
    try {
        a.ConfirmarConferencia(1, FCaixa, 1, contadosA);
    } catch (const TErroCofre& e) {
        recusa = e.mensagem();
    }
    EXPECT_EQ(recusa, QStringLiteral("A conferência deste caixa mudou em outro terminal. Confira o caixa novamente."));
    b.ConfirmarConferencia(1, FCaixa, 1, contadosB);
    // The drawer held its float of 100 and the sale's 30: the safe gets 130, once.
    EXPECT_EQ(linhas(QStringLiteral("SELECT (SELECT SALDO FROM VIEW_COFRE_SALDO WHERE CODIGO = 1), CONFERIDO_COFRE,"
                                    " (SELECT COUNT(*) FROM COFRE_MOVIMENTO WHERE TIPO_MOVIMENTO = 'CONFERENCIA')"
                                    " FROM CAIXA WHERE ID = :C"),
                     {{"C", FCaixa}}),
              QStringList{QStringLiteral("1130|SIM|1")});
    // "Voltar" after the other terminal confirmed removes nothing.
    EXPECT_THROW(a.VoltarConferencia(FCaixa, 1), TErroCofre);
    EXPECT_EQ(conferirTotais(), QStringLiteral("0"));
}

// --- The database's own refusals ------------------------------------------------------------

struct CasoSql
{
    const char* nome;
    const char* sql;  // %1: the closed register, %2: the open one
};

class DinheiroNoCaixaAbertoSql : public DinheiroNoCaixaAberto, public ::testing::WithParamInterface<CasoSql>
{
};

// A path that forgets the register's check cannot write into a closed register: the database
// refuses the movement, and a movement moved there.
TEST_P(DinheiroNoCaixaAbertoSql, DatabaseRefusesMoneyInAClosedRegister)
{
    const int fechado = FCaixa;
    fecharCaixa();
    const int aberto = turno("50");
    const int antes = movimentosDoCaixa(fechado);
    try {
        executar(QString::fromLatin1(GetParam().sql).arg(fechado).arg(aberto));
        FAIL() << "the database took it";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("O caixa %1 não está aberto").arg(fechado)))
            << e.mensagem().toStdString();
    }
    EXPECT_EQ(movimentosDoCaixa(fechado), antes);
    EXPECT_EQ(movimentosDoCaixa(aberto), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Comandos, DinheiroNoCaixaAbertoSql,
    ::testing::Values(CasoSql{"Insercao", "INSERT INTO CAIXA_MOVIMENTO (ID_CAIXA, EMPRESA, TIPO_MOVIMENTO, ESPECIE, DC,"
                                          " VLR_CREDITO) VALUES (%1, 1, 'A VISTA', 'DINHEIRO', 'CREDITO', 10)"},
                      CasoSql{"MudancaDeCaixa", "UPDATE CAIXA_MOVIMENTO SET ID_CAIXA = %1 WHERE ID_CAIXA = %2"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// --- The closing sums again under the register's lock ----------------------------------------

TEST_F(DinheiroNoCaixaAberto, ClosingRefusesFiguresThatChangedAndThenClosesWithTheNewOnes)
{
    TFrmFechamentoCaixaLogica fechamento(dm);
    fechamento.AoCriar();
    fechamento.CarregarDados();
    ASSERT_EQ(fechamento.SaldoCalculado, dinheiro("100"));
    fechamento.SaldoInformadoTexto = QStringLiteral("100,00");
    // Another window settles a receivable in cash into this register meanwhile.
    receberEmDinheiro(dm.DBConexao, titulo(), FCaixa);
    tela.clear();
    tela.answer(true);
    EXPECT_FALSE(fechamento.FecharCaixa());
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Saldo calculado: R$ 130,00"))) << ultimaMensagem().toStdString();
    EXPECT_EQ(fechamento.Dinheiro, dinheiro("30"));
    EXPECT_EQ(fechamento.Diferenca, dinheiro("-30"));
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS FROM CAIXA WHERE ID = :C"), {{"C", FCaixa}}),
              QStringList{QStringLiteral("ABERTO")});
    fechamento.SaldoInformadoTexto = QStringLiteral("130,00");
    tela.answer(true);
    ASSERT_TRUE(fechamento.FecharCaixa()) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT STATUS, VLR_CAIXA_DINHEIRO, VLR_DIFERENCA FROM CAIXA WHERE ID = :C"),
                     {{"C", FCaixa}}),
              QStringList{QStringLiteral("FECHADO|30|0")});
    EXPECT_EQ(conferirTotais(), QStringLiteral("0"));
}

// --- A supply never takes the safe's cash below zero ----------------------------------------

TEST_F(DinheiroNoCaixaAberto, SupplyNeverTakesTheSafeBelowZero)
{
    TMovimentoCaixaLogica suprimento(dm, TMovimentoCaixaLogica::TOperacao::Suprimento);
    suprimento.AoCriar();
    suprimento.IDOperadorTexto = QStringLiteral("7");
    ASSERT_TRUE(suprimento.CarregarOperador());
    suprimento.Senha = QStringLiteral("SEGREDO");
    suprimento.ValorTexto = QStringLiteral("1.000,01");
    // No question is asked (the presenter holds no answer for one): the supply is refused.
    EXPECT_FALSE(suprimento.Concluir());
    EXPECT_TRUE(ultimaMensagem().contains(QStringLiteral("Não é possível retirar do cofre mais dinheiro do que há nele.")))
        << ultimaMensagem().toStdString();
    EXPECT_EQ(movimentosDoCaixa(FCaixa), 1);
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO FROM VIEW_COFRE_SALDO WHERE CODIGO = 1")),
              QStringList{QStringLiteral("1000")});
    suprimento.ValorTexto = QStringLiteral("1.000,00");
    EXPECT_TRUE(suprimento.Concluir()) << ultimaMensagem().toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO FROM VIEW_COFRE_SALDO WHERE CODIGO = 1")),
              QStringList{QStringLiteral("0")});
}

// --- Each company's bank stays its own ------------------------------------------------------

// Company 2 sells by PIX into its own account and cancels the sale: only its account moves, in
// and out, and its statement, its balance and its register's summary agree.
TEST_F(DinheiroNoCaixaAberto, PixOfCompanyTwoMovesOnlyItsOwnAccount)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 4, PIX_CHAVE = 'loja1' WHERE EMPRESA = 1"));
    inserirOutraEmpresa(2, {{"PIX_IDBANCO", 5}, {"PIX_CHAVE", QStringLiteral("loja2")}});
    executar(QStringLiteral("INSERT INTO CONFIG_TERMINAIS (EMPRESA, NOME, IP, EH_CAIXA) VALUES (2, 'CAIXA-01', '10.0.0.1', 'SIM')"));
    executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, NOME_CORRENTISTA, SALDO)"
                            " VALUES (5, 2, 341, 'LOJA 2', 200)"));
    empresa.DefinirEmpresaAtiva(2);
    empresa.DefinirTerminalAtivo(QStringLiteral("CAIXA-01"));
    ASSERT_EQ(empresa.DadosEmpresa().PIX_IDBANCO, 5);
    Query turno2(dm.DBConexao, QStringLiteral("INSERT INTO CAIXA (EMPRESA, ID_USUARIO, NOME_TERMINAL, STATUS, VLR_ABRE_CAIXA)"
                                              " VALUES (2, 7, 'CAIXA-01', 'ABERTO', 0) RETURNING ID"));
    turno2.execute();
    const int caixa2 = turno2.field(0).asInteger();
    const int venda = vendaPaga(caixa2, "0", "50");
    concluir(venda, caixa2);
    const QString saldos = QStringLiteral("SELECT (SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 4),"
                                          " (SELECT SALDO FROM CONTA_CORRENTE WHERE CODIGO = 5),"
                                          " (SELECT COALESCE(SUM(VLR_CREDITO - VLR_DEBITO), 0) FROM CONTA_CORRENTE_MOVIMENTO"
                                          "   WHERE CTA_CORRENTE = 5 AND EMPRESA = 2),"
                                          " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO WHERE CTA_CORRENTE = 4),"
                                          " (SELECT COALESCE(SUM(VLR_CREDITO), 0) FROM CAIXA_MOVIMENTO WHERE ID_CAIXA = :C"
                                          "   AND ESPECIE = 'PIX' AND ESTORNADO = 'NAO')"
                                          " FROM RDB$DATABASE");
    EXPECT_EQ(linhas(saldos, {{"C", caixa2}}), QStringList{QStringLiteral("1000|250|50|0|50")});
    TCancelamentoFinanceiroVenda::Aplicar(venda);
    TCancelamentoFinanceiroVenda::Aplicar(venda);
    EXPECT_EQ(linhas(saldos, {{"C", caixa2}}), QStringList{QStringLiteral("1000|200|0|0|0")});

    // A posting of company 2 into company 1's account is refused, and the database refuses it too.
    EXPECT_THROW(TUtilitarios::SQLInserirValorBanco(TDateTime(), Currency(), dinheiro("1"), QStringLiteral("SIM"), 0,
                                                    QStringLiteral("CREDITO"), QStringLiteral("PIX"), QStringLiteral("X"),
                                                    QStringLiteral("CAIXA-01"), 4, 7),
                 std::exception);
    EXPECT_THROW(executar(QStringLiteral("INSERT INTO CONTA_CORRENTE_MOVIMENTO (EMPRESA, CTA_CORRENTE, DC, VLR_CREDITO)"
                                         " VALUES (2, 4, 'CREDITO', 1)")),
                 DbError);
    EXPECT_EQ(linhas(saldos, {{"C", caixa2}}), QStringList{QStringLiteral("1000|200|0|0|0")});

    // Company 2's setting naming company 1's account is not used: no PIX is offered there.
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET PIX_IDBANCO = 4 WHERE EMPRESA = 2"));
    empresa.DefinirEmpresaAtiva(2);
    EXPECT_EQ(empresa.DadosEmpresa().PIX_IDBANCO, 0);
    EXPECT_FALSE(empresa.DadosEmpresa().PixConfigurado());
}

// --- An open sale's receivables wait for the sale --------------------------------------------

TEST_F(DinheiroNoCaixaAberto, OpenSaleInstalmentIsNotOfferedNorSettled)
{
    const int venda = vendaPaga(FCaixa, "0");
    const int parcela = titulo(venda);
    const int avulso = titulo();
    auto oferecidos = [this] {
        return linhas(TFrmContaReceberLogica::SqlAbertos().replace(QStringLiteral("SELECT *"),
                                                                   QStringLiteral("SELECT CODIGO")),
                      {{"EMPRESA", 1}, {"IDCLIENTE", 0}});
    };
    EXPECT_EQ(oferecidos(), QStringList{QString::number(avulso)});
    try {
        receberEmDinheiro(dm.DBConexao, parcela, FCaixa);
        FAIL() << "an open sale's instalment was settled";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("não está concluída"))) << e.what();
    }
    EXPECT_EQ(movimentosDoCaixa(FCaixa), 1);
    concluir(venda, FCaixa);
    EXPECT_EQ(oferecidos(), (QStringList{QString::number(parcela), QString::number(avulso)}));
}

TEST_F(DinheiroNoCaixaAberto, GivingASaleUpKeepsEverySettledTitle)
{
    const int venda = vendaPaga(FCaixa, "0");
    // A title settled before this version refused it, with its payment date, as the settlement writes it.
    const int recebido = titulo(venda, "SIM");
    executar(QStringLiteral("UPDATE FIN_CTARECEBER SET DATA_PAGTO = CURRENT_DATE WHERE CODIGO = :C"), {{"C", recebido}});
    titulo(venda);
    TExclusaoVenda::TNumeroFiscal numero;
    ASSERT_TRUE(TExclusaoVenda::Excluir(dm.DBConexao, venda, QStringLiteral("PDV"), numero));
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO, QUITADO FROM FIN_CTARECEBER WHERE IDVENDA = :V"), {{"V", venda}}),
              QStringList{QStringLiteral("%1|SIM").arg(recebido)});
    EXPECT_THROW(executar(QStringLiteral("DELETE FROM FIN_CTARECEBER WHERE CODIGO = :C"), {{"C", recebido}}), DbError);
}

} // namespace
