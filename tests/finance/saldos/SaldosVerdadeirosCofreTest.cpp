// The safe's money stays true on one database, through the paths the shop takes: a password is
// compared alike at the login, the counter's withdrawal and the safe's opening; a withdrawal, a
// supply or a float aimed at a safe closed since the dialog read its list takes nothing; a move
// of the moves dialog finds both sides still open and never takes a register's or a safe's cash
// below zero; and the safe window does not close the safe while a conference into it is pending.

#include <functional>

#include <gtest/gtest.h>

#include "core/TInfFile.h"
#include "core/TfrmLoginLogica.h"
#include "finance/cofre/TFrmAbreCofreLogica.h"
#include "finance/cofre/TFrmCofreLogica.h"
#include "finance/cofre/TModeloConferencia.h"
#include "finance/cofre/TPostagemCofre.h"
#include "finance/cofre/TfrmMovimentacaoContasLogica.h"
#include "platform/crypto/TCriptografia.h"
#include "platform/money/Checkpoint.h"
#include "platform/money/Format.h"
#include "platform/paths/DataRoot.h"
#include "pos/caixa/ConsultasCaixa.h"
#include "pos/caixa/TMovimentoCaixaLogica.h"
#include "pos/caixa/TfrmAberturaCaixaLogica.h"
#include "tests/pos/caixa/CaixaTeste.h"

namespace {

using TOperacao = TMovimentoCaixaLogica::TOperacao;
using TTipo = TMovimentoCaixaLogica::TTipo;

const QString kTerminal = QStringLiteral("CAIXA-01");

class SaldosVerdadeiros : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        // Account 3 of company 1 holding 2000, its balance rule's start included.
        executar(QStringLiteral("INSERT INTO CONTA_CORRENTE (CODIGO, EMPRESA, BANCO, AGENCIA, CTA_CORRENTE, NOME_CORRENTISTA,"
                                " SALDOINICIAL, SALDO, ATIVO) VALUES (3, 1, 341, '0001', '12345', 'LOJA', 2000, 2000, 'SIM')"));
    }
    void TearDown() override
    {
        Checkpoint::setHandler({});
        CaixaTeste::TearDown();
    }

    // The safe's opening dialog: operator 7, the password typed, the amount; its outcome.
    TFrmAbreCofreLogica::TResultado abrirCofre(const QString& senha, const QString& valor)
    {
        TFrmAbreCofreLogica dialogo(dm.DBConexao, 1, kTerminal);
        EXPECT_TRUE(dialogo.CarregarOperador(7, nullptr));
        return dialogo.Concluir(senha, valor);
    }
    int abrirCofre(const QString& valor)
    {
        const auto r = abrirCofre(QStringLiteral("SEGREDO"), valor);
        EXPECT_TRUE(r.Aberto) << r.Mensagem.toStdString();
        return r.Cofre;
    }
    // The counter's "Abrir Caixa" with a float from bank account 3; its register.
    int abrirCaixaDoBanco(const QString& valor)
    {
        TfrmAberturaCaixaLogica logica(dm);
        logica.AoCriar();
        logica.AoExibir();
        logica.SelecionarTipo(TfrmAberturaCaixaLogica::TTipo::Banco);
        logica.OrigemID = 3;
        logica.SaldoInicialTexto = valor;
        tela.answer(true);
        EXPECT_TRUE(logica.AbrirCaixa()) << ultimaMensagem().toStdString();
        return logica.IDCaixa();
    }
    // The withdrawal or supply window of operator 7, its list read; `antes` runs before F2.
    bool noBalcao(TOperacao operacao, TTipo tipo, int id, const QString& valor, const QString& senha,
                  const std::function<void()>& antes = {})
    {
        TMovimentoCaixaLogica logica(dm, operacao);
        logica.AoCriar();
        if (!logica.CarregarOperador())
            return false;
        logica.SelecionarTipo(tipo);
        logica.CaixaBancoID = id;
        logica.ValorTexto = valor;
        logica.Senha = senha;
        if (antes)
            antes();
        return logica.Concluir();
    }
    // The safe window's closing posting.
    void fecharCofre(int cofre) { (void)TPostagemCofre(dm.DBConexao).Fechar(cofre, 1, 7, kTerminal); }
    // "register|safe|bank" movement counts.
    QString movimentos()
    {
        return linhas(QStringLiteral("SELECT (SELECT COUNT(*) FROM CAIXA_MOVIMENTO), (SELECT COUNT(*) FROM COFRE_MOVIMENTO),"
                                     " (SELECT COUNT(*) FROM CONTA_CORRENTE_MOVIMENTO) FROM RDB$DATABASE"))
            .value(0);
    }
    // Every closed safe closed with the money of its movements, and none of them waiting.
    QStringList cofresFechadosComOutrosMovimentos()
    {
        return linhas(QStringLiteral("SELECT C.CODIGO FROM COFRE C JOIN VIEW_COFRE_SALDO V ON V.CODIGO = C.CODIGO"
                                     " WHERE C.STATUS = 'FECHADO' AND (C.SALDO_FINAL <> V.SALDO OR EXISTS"
                                     " (SELECT 1 FROM COFRE_MOVIMENTO M WHERE M.ID_COFRE = C.CODIGO AND M.CONFERIDO = 'NAO'))"));
    }
};

// ---------------------------------------------------------------------------------------------
// One password rule: what the users register stored, typed at the safe's opening, at the
// counter's withdrawal and at the login, passes at all three or at none.

struct CasoSenha
{
    const char* nome;
    // The password as it was set, and the form it is stored in: "hash" (as the users register
    // keeps it now), "antigo" (the hash the register wrote when it kept capitals) or
    // "reversivel" (the oldest, enciphered form).
    const char* definida;
    const char* forma;
    const char* digitada;
    bool passa;
};

void PrintTo(const CasoSenha& c, std::ostream* os)
{
    *os << c.nome;
}

class SaldosVerdadeirosSenhas : public SaldosVerdadeiros, public ::testing::WithParamInterface<CasoSenha>
{};

TEST_P(SaldosVerdadeirosSenhas, TheLoginTheWithdrawalAndTheSafesOpeningPassTheSamePasswords)
{
    const CasoSenha& c = GetParam();
    const QString definida = QString::fromUtf8(c.definida);
    const QString forma = QLatin1String(c.forma);
    const QString atual = TSenhaUsuario::GerarHashSenha(definida);
    const QString guardada = forma == u"hash"     ? atual
                             : forma == u"antigo" ? QStringLiteral("$pbkdf2-sha256$") + atual.section(u'$', 3)
                                                  : TCriptografia::Criptografar(definida, QString());
    executar(QStringLiteral("UPDATE CAD_USUARIO SET SENHA = :S WHERE CODIGO = 7"), {{"S", guardada}});
    const QString digitada = QString::fromUtf8(c.digitada);
    const int caixa = abrirCaixaDoBanco(QStringLiteral("100,00"));
    ASSERT_GT(caixa, 0);

    tela.clear();
    const auto cofre = abrirCofre(digitada, QStringLiteral("0"));
    EXPECT_EQ(cofre.Aberto, c.passa) << "abertura do cofre: " << cofre.Mensagem.toStdString();
    if (!c.passa) {
        EXPECT_EQ(cofre.Mensagem, QStringLiteral("Senha incorreta."));
    }

    tela.clear();
    EXPECT_EQ(noBalcao(TOperacao::Sangria, TTipo::Banco, 3, QStringLiteral("10,00"), digitada), c.passa)
        << "sangria: " << ultimaMensagem().toStdString();
    if (!c.passa) {
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Senha incorreta."));
    }

    // Last: the login replaces a password of an older form it accepts.
    tela.clear();
    TInfFile ini(DataRoot::path(QStringLiteral("config.ini")));
    TfrmLoginLogica login(dm.DBConexao, ini);
    EXPECT_EQ(login.Entrar(QStringLiteral("ana"), digitada, 1) == TCampoLogin::clNenhum, c.passa)
        << "login: " << textosMensagens().join(u'|').toStdString();
    if (!c.passa) {
        EXPECT_EQ(ultimaMensagem(), QStringLiteral("Senha incorreta"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, SaldosVerdadeirosSenhas,
    ::testing::Values(CasoSenha{"ComoDefinida", "Caixa#1", "hash", "Caixa#1", true},
                      CasoSenha{"EmMaiusculas", "Caixa#1", "hash", "CAIXA#1", false},
                      CasoSenha{"EmMinusculas", "CAIXA1", "hash", "caixa1", false},
                      CasoSenha{"BrancosNasPontas", "Caixa#1", "hash", " Caixa#1 ", false},
                      CasoSenha{"BrancosQueFazemParte", " caixa 1 ", "hash", " caixa 1 ", true},
                      CasoSenha{"SemOsBrancosQueFazemParte", " caixa 1 ", "hash", "caixa 1", false},
                      CasoSenha{"Acentuada", "pão de açúcar", "hash", "pão de açúcar", true},
                      CasoSenha{"AcentuadaEmMaiusculas", "pão de açúcar", "hash", "PÃO DE AÇÚCAR", false},
                      CasoSenha{"SemAcentos", "pão de açúcar", "hash", "pao de acucar", false},
                      CasoSenha{"AntigaEmMaiusculasDigitadaEmMinusculas", "CAIXA1", "antigo", "caixa1", true},
                      CasoSenha{"AntigaComBrancosNasPontas", "CAIXA1", "antigo", " caixa1 ", false},
                      CasoSenha{"ReversivelDigitadaEmMinusculas", "ÇÃO", "reversivel", "ção", true},
                      CasoSenha{"ReversivelErrada", "ÇÃO", "reversivel", "cao", false}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// ---------------------------------------------------------------------------------------------
// The counter aims at a safe that the safe window closes after the dialog read its list (its
// balance carried into a new safe): the withdrawal, the supply and the float are refused and
// write nothing, and the closed safe keeps exactly the money it closed with.

struct CasoCofreFechado
{
    const char* nome;
    const char* operacao;  // "sangria", "suprimento", "abertura"
};

void PrintTo(const CasoCofreFechado& c, std::ostream* os)
{
    *os << c.nome;
}

class SaldosVerdadeirosCofreFechado : public SaldosVerdadeiros, public ::testing::WithParamInterface<CasoCofreFechado>
{};

TEST_P(SaldosVerdadeirosCofreFechado, TheCounterPostsNothingIntoASafeClosedSinceItsListWasRead)
{
    const QString operacao = QLatin1String(GetParam().operacao);
    const int cofre = abrirCofre(QStringLiteral("500,00"));
    bool feito = true;
    QString antes;
    if (operacao == u"abertura") {
        antes = movimentos();
        TfrmAberturaCaixaLogica logica(dm);
        logica.AoCriar();
        logica.AoExibir();
        logica.SelecionarTipo(TfrmAberturaCaixaLogica::TTipo::Cofre);
        logica.OrigemID = cofre;
        logica.SaldoInicialTexto = QStringLiteral("100,00");
        // Closed after the operator confirmed the float, before its posting.
        Checkpoint::setHandler([&](const QString& passo) {
            if (passo == u"abertura.confirmada")
                fecharCofre(cofre);
        });
        tela.answer(true);
        feito = logica.AbrirCaixa();
        EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM CAIXA")), QStringLiteral("0"));
    } else {
        ASSERT_GT(abrirCaixaDoBanco(QStringLiteral("100,00")), 0);
        antes = movimentos();
        feito = noBalcao(operacao == u"sangria" ? TOperacao::Sangria : TOperacao::Suprimento, TTipo::Cofre, cofre,
                         QStringLiteral("10,00"), QStringLiteral("SEGREDO"), [&] { fecharCofre(cofre); });
    }
    EXPECT_FALSE(feito);
    EXPECT_EQ(ultimaMensagem(), ConsultasCaixa::TextoIndisponivel(ConsultasCaixa::TTipoCaixaBanco::Cofre));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("COFRE não encontrado ou não está disponível!\r\n\r\n"
                                               "Por favor, selecione outro COFRE."));
    // Nothing but the closing's carry-over credit into the new safe.
    const QStringList a = antes.split(u'|');
    const QStringList d = movimentos().split(u'|');
    ASSERT_EQ(d.size(), 3);
    EXPECT_EQ(d.at(0), a.at(0));
    EXPECT_EQ(d.at(1).toInt(), a.at(1).toInt() + 1);
    EXPECT_EQ(d.at(2), a.at(2));
    EXPECT_EQ(cofresFechadosComOutrosMovimentos(), QStringList());
    EXPECT_EQ(valorDinheiro(QStringLiteral("SELECT SALDO FROM VIEW_COFRE_SALDO WHERE STATUS = 'ABERTO'")), Currency(500));
}

INSTANTIATE_TEST_SUITE_P(Casos, SaldosVerdadeirosCofreFechado,
                         ::testing::Values(CasoCofreFechado{"Sangria", "sangria"},
                                           CasoCofreFechado{"Suprimento", "suprimento"},
                                           CasoCofreFechado{"TrocoDeAbertura", "abertura"}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ---------------------------------------------------------------------------------------------
// The moves dialog: a safe's cash is kept as a register's is, never taken below zero (other
// kinds are no cash in either), and both sides are read again, open, when the move is posted.

struct CasoMovimento
{
    const char* nome;
    TTipoOrigem origem;
    bool sangria;
    TTipoOrigem destino;
    const char* especie;
    const char* valor;
    // What happens between the dialog's reading and the confirmation: "", "fechar cofre",
    // "fechar caixa".
    const char* entre;
    // Empty: moved.
    const char* recusa;
};

void PrintTo(const CasoMovimento& c, std::ostream* os)
{
    *os << c.nome;
}

class SaldosVerdadeirosMovimentos : public SaldosVerdadeiros, public ::testing::WithParamInterface<CasoMovimento>
{};

TEST_P(SaldosVerdadeirosMovimentos, AMoveTakesNoCashBelowZeroAndOnlyBetweenOpenHolders)
{
    const CasoMovimento& c = GetParam();
    // The safe holds 100 in cash, the register 50 (its float from the bank).
    const int cofre = abrirCofre(QStringLiteral("100,00"));
    const int caixa = abrirCaixaDoBanco(QStringLiteral("50,00"));
    const auto id = [&](TTipoOrigem tipo) {
        return tipo == TTipoOrigem::toCofre ? cofre : tipo == TTipoOrigem::toCaixa ? caixa : 3;
    };

    TfrmMovimentacaoContasLogica dialogo(dm.DBConexao);
    dialogo.FTipoOrigem = c.origem;
    dialogo.FIdOrigem = id(c.origem);
    dialogo.FIdEmpresa = 1;
    dialogo.FIdUsuario = 7;
    dialogo.CarregarOrigem();
    dialogo.CarregarDestinos();
    TfrmMovimentacaoContasLogica::TEntrada e;
    for (int i = 0; i < dialogo.FListaDestinos.size(); ++i)
        if (dialogo.FListaDestinos.at(i).TipoDestino == c.destino)
            e.IndiceDestino = i;
    ASSERT_GE(e.IndiceDestino, 0);
    e.Valor = QString::fromLatin1(c.valor);
    e.Especie = QString::fromLatin1(c.especie);
    e.Documento = QStringLiteral("DOC-1");
    e.Data = QDate(2025, 7, 31);
    e.Sangria = c.sangria;
    dialogo.ValidarMovimentacao(e);

    const QString entre = QLatin1String(c.entre);
    if (entre == u"fechar cofre")
        fecharCofre(cofre);
    else if (entre == u"fechar caixa")
        fecharCaixa();
    const QString antes = movimentos();
    QString recusa;
    try {
        dialogo.ExecutarMovimentacao(e);
    } catch (const std::exception& erro) {
        recusa = QString::fromUtf8(erro.what());
    }
    const QString esperada = QString::fromUtf8(c.recusa);
    EXPECT_EQ(recusa, esperada.isEmpty() ? QString() : QStringLiteral("Erro ao executar movimentação: ") + esperada);
    if (!esperada.isEmpty()) {
        EXPECT_EQ(movimentos(), antes);
    }
    EXPECT_EQ(cofresFechadosComOutrosMovimentos(), QStringList());
}

const char* const kCofreNegativo = "O dinheiro do cofre ficará NEGATIVO!\r\n\r\nSaldo em dinheiro: R$ 100,00\r\n"
                                   "Valor retirado: R$ 100,01\r\nSaldo final: R$ -0,01\r\n\r\n"
                                   "Não é possível retirar do cofre mais dinheiro do que há nele.";
const char* const kCaixaNegativo = "O dinheiro do caixa ficará NEGATIVO!\r\n\r\nSaldo em dinheiro: R$ 50,00\r\n"
                                   "Valor retirado: R$ 50,01\r\nSaldo final: R$ -0,01\r\n\r\n"
                                   "Não é possível retirar do caixa mais dinheiro do que há nele.";
constexpr TTipoOrigem kCaixa = TTipoOrigem::toCaixa;
constexpr TTipoOrigem kCofre = TTipoOrigem::toCofre;
constexpr TTipoOrigem kBanco = TTipoOrigem::toBanco;

INSTANTIATE_TEST_SUITE_P(
    Casos, SaldosVerdadeirosMovimentos,
    ::testing::Values(
        CasoMovimento{"SangriaDoCofreDeTodoODinheiro", kCofre, true, kBanco, "DINHEIRO", "100,00", "", ""},
        CasoMovimento{"SangriaDoCofreAlemDoDinheiro", kCofre, true, kBanco, "DINHEIRO", "100,01", "", kCofreNegativo},
        CasoMovimento{"SangriaDoCofreParaOCaixaAlemDoDinheiro", kCofre, true, kCaixa, "DINHEIRO", "100,01", "",
                      kCofreNegativo},
        CasoMovimento{"SuprimentoDoCaixaTiradoDoCofre", kCaixa, false, kCofre, "DINHEIRO", "100,01", "", kCofreNegativo},
        CasoMovimento{"SuprimentoDoBancoTiradoDoCofre", kBanco, false, kCofre, "DINHEIRO", "100,01", "", kCofreNegativo},
        CasoMovimento{"PixDoCofreNaoEDinheiro", kCofre, true, kBanco, "PIX", "150,00", "", ""},
        CasoMovimento{"SangriaDoCaixaAlemDoDinheiro", kCaixa, true, kBanco, "DINHEIRO", "50,01", "", kCaixaNegativo},
        CasoMovimento{"SuprimentoDoCofreVindoDoBanco", kCofre, false, kBanco, "DINHEIRO", "500,00", "", ""},
        CasoMovimento{"CofreFechadoDepoisDeAberto", kCofre, false, kBanco, "DINHEIRO", "10,00", "fechar cofre",
                      "Cofre não encontrado ou não está aberto!"},
        CasoMovimento{"CofreDeDestinoFechado", kBanco, true, kCofre, "DINHEIRO", "10,00", "fechar cofre",
                      "Cofre não encontrado ou não está aberto!"},
        CasoMovimento{"CaixaDeDestinoFechado", kBanco, true, kCaixa, "DINHEIRO", "10,00", "fechar caixa",
                      "Caixa não encontrado ou não está aberto!"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// ---------------------------------------------------------------------------------------------
// The safe window during a register's conference: "Fecha Cofre" refuses while it is pending
// (nothing asked, the safe open); once confirmed the closing carries the conferred cash.

TEST_F(SaldosVerdadeiros, TheSafeDoesNotCloseWhileAConferenceIntoItIsPending)
{
    const int cofre = abrirCofre(QStringLiteral("300,00"));
    ASSERT_GT(abrirCaixaDoBanco(QStringLiteral("100,00")), 0);
    // A supply of 40 from the bank: cash the closing declares.
    ASSERT_TRUE(noBalcao(TOperacao::Suprimento, TTipo::Banco, 3, QStringLiteral("40,00"), QStringLiteral("SEGREDO")))
        << ultimaMensagem().toStdString();
    fecharCaixa();

    TFrmCofreLogica janela(dm.DBConexao, 1, 7, QStringLiteral("ANA"), kTerminal);
    janela.AtualizarBotoesCofre();
    janela.AtualizarCofre();
    ASSERT_TRUE(janela.ConferirCaixa(0)) << ultimaMensagem().toStdString();
    const int caixa = janela.IDCaixaConferencia();
    tela.clear();
    EXPECT_FALSE(janela.FecharCofre());
    EXPECT_EQ(textosMensagens(), QStringList{TPostagemCofre::TextoConferenciaPendente(caixa)});
    // Nor from another window that knows nothing of it.
    TFrmCofreLogica outra(dm.DBConexao, 1, 7, QStringLiteral("ANA"), kTerminal);
    outra.AtualizarBotoesCofre();
    tela.clear();
    tela.answer(true);
    EXPECT_FALSE(outra.FecharCofre());
    EXPECT_EQ(ultimaMensagem(), TPostagemCofre::TextoConferenciaPendente(caixa));
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT CODIGO FROM COFRE WHERE STATUS = 'ABERTO'")), cofre);

    TModeloConferencia& contagem = janela.QryConfereCofre();
    const int cContado = contagem.columnIndex(QStringLiteral("VL_CREDITO"));
    for (int i = 0; i < contagem.rowCount(); ++i)
        ASSERT_TRUE(contagem.setData(contagem.index(i, cContado),
                                     FormatFloat(u"#,##0.00", contagem.field(i, QStringLiteral("VALOR_CAIXA")).asCurrency())));
    tela.answer(true);
    ASSERT_TRUE(janela.ConfirmarConferencia()) << ultimaMensagem().toStdString();
    tela.answer(true);
    ASSERT_TRUE(janela.FecharCofre()) << ultimaMensagem().toStdString();
    // The drawer's 140,00 (the float of 100,00 and the supply) came in by the conference.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SALDO_FINAL FROM COFRE WHERE CODIGO = :C"), {{"C", cofre}}),
              QStringList{QStringLiteral("440")});
    EXPECT_EQ(cofresFechadosComOutrosMovimentos(), QStringList());
}

} // namespace
