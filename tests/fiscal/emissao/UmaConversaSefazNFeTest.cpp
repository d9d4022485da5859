// The NF-e's conversation with the authority: an answer that says the authority holds the document
// in a state not confirmed here (205, then a situation query that fails) closes, bills, posts,
// prints and mails nothing, and tells which key asks again; that key, pressed, records the denial
// once, and no refund waits for money the sale never received. The NF-e list's voiding killed after
// the authority's 102, pressed again, records the numbers by the same code as the NFC-e list. With
// no register open, every request of the NF-e list works, and money it would post waits for
// "Lançar no Caixa | F10".
// Drafts go through the wizard's logic and the NF-e list as the user presses its keys, against
// the strict simulated authority.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <chrono>

#include <gtest/gtest.h>

#include "core/TSituacaoVenda.h"
#include "core/TVezVenda.h"
#include "core/TdmConexao.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/emissao/TParcelasNFe.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/db/Connection.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/money/Checkpoint.h"
#include "platform/db/Query.h"
#include "platform/net/MailOutbox.h"
#include "tests/fiscal/emissao/AssistenteNFeTeste.h"
#include "tests/support/FechamentoCaixa.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TestPki.h"

namespace {

constexpr int AbaContingencia = 6;

class UmaConversaSefazNFe : public AssistenteNFeTeste
{
protected:
    void SetUp() override
    {
        AssistenteNFeTeste::SetUp();
        inserirUsuario(8, QStringLiteral("GERENTE"), QStringLiteral("ADMIN"), 1);
    }
    void TearDown() override
    {
        Checkpoint::setHandler({});
        TFrmNotaFiscal::AbrirCadNFe = {};
        AssistenteNFeTeste::TearDown();
    }
    // "F3 | Transmitir" of the wizard on sale v, the closing stopped at its register step (a run
    // killed after the outcome was stored): the NF-e stays in contingency, its closing to do.
    void transmitirSemFechar(int v, bool internet, bool pergunta)
    {
        Checkpoint::setHandler([](const QString& passo) {
            if (passo == u"transmissaonfe.caixa")
                throw std::runtime_error("queda simulada");
        });
        {
            TFrmCadNFeLogica assistente(dm.DBConexao);
            assistente.AbrirNFe(v);
            assistente.VerificarInternet = [internet] { return internet; };
            if (pergunta)
                tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
            (void)assistente.Transmitir();
        }
        Checkpoint::setHandler({});
    }
    QPointer<TFrmNotaFiscal> lista(int aba, int v)
    {
        QPointer<TFrmNotaFiscal> l = CriarFormulario<TFrmNotaFiscal>();
        l->show();
        l->TabSet1->setCurrentIndex(aba);
        l->maskInicio->setText(QStringLiteral("01/01/2000"));
        l->maskFim->setText(QStringLiteral("31/12/2099"));
        l->btnFiltrarClick();
        for (int linha = 0; linha < l->Linhas(); ++linha) {
            l->DBGrid2->setCurrentIndex(l->DBGrid2->model()->index(linha, 0));
            if (l->CodigoSelecionado() == v)
                return l;
        }
        l->close();
        return nullptr;
    }
    int estornosAguardando(int v)
    {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM ESTORNOS_AGUARDANDO_CAIXA WHERE ID_VENDA = :V"), {{"V", v}});
    }
    QString situacao(int v)
    {
        return valor(QStringLiteral("SELECT SITUACAO FROM VIEW_VENDAS_SITUACAO WHERE CODIGO = :V"), {{"V", v}});
    }
};

class UmaConversaSefazNFeNaoConfirmada;

// One answer the authority gives to the wizard's send that it holds the number or the key in a
// state not confirmed here.
struct CasoNaoConfirmada
{
    const char* nome;
    bool contingencia; // the NF-e issued in contingency, its closing still to do, sent now
    // What the authority holds already and how this send is answered (run before the send).
    void (*preparar)(UmaConversaSefazNFeNaoConfirmada&, int);
    const char* codigo; // the authority's code the user reads
    const char* tecla;  // the key the message names (none when empty)
    bool emUso;         // the number is in use under another key: asking again is not offered
};

void PrintTo(const CasoNaoConfirmada& c, std::ostream* os)
{
    *os << c.nome;
}

class UmaConversaSefazNFeNaoConfirmada : public UmaConversaSefazNFe,
                                         public ::testing::WithParamInterface<CasoNaoConfirmada>
{
public:
    using UmaConversaSefazNFe::transmitirSemFechar;
    A& simulada() { return *autoridade; }
};

// Every query of the next authorisation request's key fails (HTTP 500) until the test restores
// the authority.
void ConsultaFalhaDepois(UmaConversaSefazNFeNaoConfirmada& t)
{
    TAutoridadeSimulada* a = &t.simulada();
    a->aoAutorizar([a](bool processado) {
        if (processado)
            a->queda(TAutoridadeSimulada::TQueda::Http500, 1);
    });
}

// The authority answers the send of number 1 that it holds the number under another key (539),
// and holds nothing under this one (its query: 217).
void NumeroSobOutraChave(UmaConversaSefazNFeNaoConfirmada& t, int)
{
    t.simulada().roteirizarNumero(1, 539, QStringLiteral("Rejeicao: Duplicidade de NF-e com diferenca na Chave de "
                                                         "Acesso [chNFe:35250111222333000181550010000000011000000010]"));
}

// An earlier send of v's contingency document that the authority processed (authorised, or denied
// when ADenegada) and whose answer was lost; the query after the next send fails.
void RespostaPerdidaConsultaFalha(UmaConversaSefazNFeNaoConfirmada& t, int v, bool ADenegada)
{
    if (ADenegada)
        t.simulada().roteirizarNumero(1, 302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    t.simulada().quedaNaAutorizacao(TAutoridadeSimulada::TQueda::ConexaoDerrubada, 1);
    t.transmitirSemFechar(v, true, false);
    t.simulada().restabelecer();
    ConsultaFalhaDepois(t);
}

} // namespace

// The wizard's "F3 | Transmitir" meets an answer that says the authority holds the number or the
// key in a state not confirmed here: a duplicate whose situation query found nothing under this
// key (539, then 217), a duplicate or a denial whose query failed (204, 205). Nothing is closed,
// billed, posted, printed or mailed, the NF-e and its sale stay as they were, and the user reads
// that the situation is asked again and by which key.
TEST_P(UmaConversaSefazNFeNaoConfirmada, NadaMudaENomeiaATecla)
{
    const CasoNaoConfirmada& caso = GetParam();
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    QString antes = estado(v);
    if (caso.contingencia) {
        transmitirSemFechar(v, false, true);
        antes = estado(v);
        ASSERT_EQ(antes, QStringLiteral("CONTIGENCIA|7|NAO|1"));
    }
    const QString situacaoAntes = situacao(v);
    caso.preparar(*this, v);
    const int impressas = static_cast<int>(previa.shown().size());
    tela.clear();
    {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.AbrirNFe(v);
        assistente.VerificarInternet = [] { return true; };
        if (!caso.contingencia)
            tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
        EXPECT_NE(assistente.Transmitir(), Fim::Concluida);
    }
    autoridade->aoAutorizar({});
    autoridade->restabelecer();
    const std::string ditas = mostradas().join(u'\n').toStdString();
    if (caso.contingencia)
        EXPECT_EQ(estado(v), antes) << ditas;
    else
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), antes.section(u'|', 0, 0)) << ditas;
    EXPECT_EQ(situacao(v), situacaoAntes) << ditas;
    EXPECT_TRUE(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")).isEmpty());
    EXPECT_TRUE(caixaDaVenda(v).isEmpty()) << caixaDaVenda(v).join(u'\n').toStdString();
    EXPECT_EQ(estornosAguardando(v), 0);
    EXPECT_EQ(static_cast<int>(previa.shown().size()), impressas) << "no DANFE";
    EXPECT_TRUE(mostrou(QString::fromLatin1(caso.codigo))) << ditas;
    EXPECT_TRUE(mostrou(QStringLiteral("Nada foi concluído, impresso ou enviado por e-mail"))) << ditas;
    if (*caso.tecla)
        EXPECT_TRUE(mostrou(QString::fromUtf8(caso.tecla))) << ditas;
    EXPECT_EQ(mostrou(QStringLiteral("já está em uso lá sob outra chave")), caso.emUso) << ditas;
    EXPECT_EQ(mostrou(QStringLiteral("consultada de novo")), !caso.emUso) << ditas;
    EXPECT_FALSE(mostrou(QStringLiteral("emitida em contingência"))) << ditas;
    if (!caso.emUso || !caso.contingencia)
        return;

    // The key the message names, pressed on the list: the contingency NF-e's sale is closed
    // without another send, once.
    const int envios = static_cast<int>(doNumero(1).size());
    usuario.EncerrarSessao();
    usuario.IniciarSessao(8, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
    ASSERT_GT(abrirCaixa(), 0);
    {
        QPointer<TFrmNotaFiscal> l = lista(AbaContingencia, v);
        ASSERT_TRUE(l);
        tela.clear();
        QTest::keyClick(l->edtLoc, Qt::Key_F6);
        if (l)
            l->close();
    }
    EXPECT_EQ(situacao(v), QStringLiteral("NFE_FECHADA_CONTINGENCIA")) << mostradas().join(u'\n').toStdString();
    EXPECT_FALSE(caixaDaVenda(v).isEmpty());
    EXPECT_EQ(static_cast<int>(doNumero(1).size()), envios) << "nothing sent again";
}

INSTANTIATE_TEST_SUITE_P(
    Respostas, UmaConversaSefazNFeNaoConfirmada,
    ::testing::Values(
        CasoNaoConfirmada{"Contingencia539ConsultaSemChave", true, NumeroSobOutraChave, "539",
                          "\"Concluir | F6\" na lista de NF-e, aba \"Contingência\"", true},
        CasoNaoConfirmada{"Contingencia204ConsultaFalha", true,
                          [](UmaConversaSefazNFeNaoConfirmada& t, int v) { RespostaPerdidaConsultaFalha(t, v, false); },
                          "204", "\"Alterar | F3\"", false},
        CasoNaoConfirmada{"Contingencia205ConsultaFalha", true,
                          [](UmaConversaSefazNFeNaoConfirmada& t, int v) { RespostaPerdidaConsultaFalha(t, v, true); },
                          "205", "\"Alterar | F3\"", false},
        CasoNaoConfirmada{"Envio539ConsultaSemChave", false, NumeroSobOutraChave, "539", "", true}),
    [](const ::testing::TestParamInfo<CasoNaoConfirmada>& i) { return std::string(i.param.nome); });

// A contingency NF-e whose closing has not happened is sent from the wizard; the authority
// already holds it denied (an earlier send whose answer was lost) and answers 205, and the situation
// query that follows fails. Nothing is closed, billed, posted, printed or mailed, and the user is
// told that the authority holds it and which key asks again. The list's "Alterar | F3" on the
// "Contingência" tab, pressed, asks again: the denial is recorded once, and no refund waits for
// money the sale never received.
TEST_F(UmaConversaSefazNFe, Contingencia205SemConsultaNadaFecha)
{
    LocalSmtpServer servidor(TestPki::instance(), LocalSmtpServer::Mode::ImplicitTls);
    configurarEmail(servidor);
    empresaColunas({{QStringLiteral("EMAIL_NFE_ENVIA"), QStringLiteral("SIM")},
                    {QStringLiteral("EMAIL_ENVIA_XML"), QStringLiteral("SIM")},
                    {QStringLiteral("EMAIL_ENVIA_XML_EMAIL"), QStringLiteral("contador@exemplo.com.br")}});
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    transmitirSemFechar(v, false, true);
    ASSERT_EQ(estado(v), QStringLiteral("CONTIGENCIA|7|NAO|1"));
    ASSERT_EQ(situacao(v), QStringLiteral("NFE_CONTINGENCIA_A_FECHAR"));

    // Sent, denied by the authority, its answer lost; the closing stopped again.
    autoridade->roteirizarNumero(1, 302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    autoridade->quedaNaAutorizacao(A::TQueda::ConexaoDerrubada, 1);
    transmitirSemFechar(v, true, false);
    autoridade->restabelecer();
    ASSERT_EQ(doNumero(1).size(), 1);
    ASSERT_EQ(doNumero(1)[0].cStat, 302);
    ASSERT_EQ(estado(v), QStringLiteral("CONTIGENCIA|7|NAO|1"));
    MailOutbox::instance().waitIdle(std::chrono::seconds(10));
    const int mensagensAntes = static_cast<int>(servidor.messages().size());
    const int impressas = static_cast<int>(previa.shown().size());

    // "F3 | Transmitir": 205, and the query after it fails.
    autoridade->aoAutorizar([this](bool processado) {
        if (processado)
            autoridade->queda(A::TQueda::Http500, 1);
    });
    tela.clear();
    {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.AbrirNFe(v);
        assistente.VerificarInternet = [] { return true; };
        EXPECT_NE(assistente.Transmitir(), Fim::Concluida);
    }
    autoridade->aoAutorizar({});
    autoridade->restabelecer();
    EXPECT_EQ(estado(v), QStringLiteral("CONTIGENCIA|7|NAO|1")) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(situacao(v), QStringLiteral("NFE_CONTINGENCIA_A_FECHAR"));
    EXPECT_TRUE(caixaDaVenda(v).isEmpty()) << caixaDaVenda(v).join(u'\n').toStdString();
    EXPECT_EQ(static_cast<int>(previa.shown().size()), impressas) << "no DANFE";
    MailOutbox::instance().waitIdle(std::chrono::seconds(10));
    EXPECT_EQ(static_cast<int>(servidor.messages().size()), mensagensAntes) << "no mail";
    EXPECT_TRUE(mostrou(QStringLiteral("A SEFAZ já tem a NF-e 1"))) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("205"))) << mostradas().join(u'\n').toStdString();
    EXPECT_TRUE(mostrou(QStringLiteral("\"Alterar | F3\""))) << mostradas().join(u'\n').toStdString();
    EXPECT_FALSE(mostrou(QStringLiteral("emitida em contingência"))) << mostradas().join(u'\n').toStdString();

    // The key the message names, pressed on the list: the situation is asked again.
    usuario.EncerrarSessao();
    usuario.IniciarSessao(8, QStringLiteral("GERENTE"), QStringLiteral("gerente"));
    ASSERT_GT(abrirCaixa(), 0);
    TFimTransmissao fim = TFimTransmissao::Nada;
    TFrmNotaFiscal::AbrirCadNFe = [&fim](QWidget*, const TAberturaCadNFe& a) {
        TFrmCadNFeLogica assistente(dmConexao->DBConexao);
        assistente.VerificarInternet = [] { return true; };
        assistente.AbrirNFe(a.Codigo);
        fim = assistente.PodeTransmitir() ? assistente.Transmitir() : TFimTransmissao::Nada;
    };
    {
        QPointer<TFrmNotaFiscal> l = lista(AbaContingencia, v);
        ASSERT_TRUE(l);
        tela.clear();
        QTest::keyClick(l->edtLoc, Qt::Key_F3);
        if (l)
            l->close();
    }
    EXPECT_NE(fim, TFimTransmissao::Concluida);
    EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("DENEGADO")) << mostradas().join(u'\n').toStdString();
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLO_DENEGACAO")), doNumero(1)[0].nProt);
    EXPECT_EQ(situacao(v), QStringLiteral("DENEGADA")) << "no refund of money never received";
    EXPECT_EQ(estornosAguardando(v), 0);
    EXPECT_TRUE(caixaDaVenda(v).isEmpty());
    EXPECT_EQ(static_cast<int>(previa.shown().size()), impressas);
    EXPECT_EQ(doNumero(1).size(), 1);
}

namespace {

// How the contingency NF-e's customer pays: its card instalments or its store-credit titles, set
// up on the wizard's payment tab before the send.
struct CasoDenegadaSemFechamento
{
    const char* nome;
    const char* tipo;
};

void PrintTo(const CasoDenegadaSemFechamento& c, std::ostream* os)
{
    *os << c.nome;
}

class UmaConversaSefazNFeDenegadaSemFechamento : public UmaConversaSefazNFe,
                                                 public ::testing::WithParamInterface<CasoDenegadaSemFechamento>
{
protected:
    void SetUp() override
    {
        UmaConversaSefazNFe::SetUp();
        for (const char* tipo : {"FPCREDITOLOJA", "FPCARTAOCREDITO"})
            for (int dias : {0, 30})
                executar(QStringLiteral("INSERT INTO CAD_FORMAPAGTODIAS (CODIGO, DIAS) VALUES (:F, :D)"),
                         {{"F", formas.value(QString::fromLatin1(tipo))}, {"D", dias}});
    }
};

} // namespace

// A contingency NF-e whose closing never happened (no money posted) is denied by the authority on
// "F3 | Transmitir" while another terminal holds the user's open register (its closing under
// way). The denial touches no register: it commits at once, its open card instalments are gone and
// its titles say the sale was denied; nothing is handed back or waits for a register.
TEST_P(UmaConversaSefazNFeDenegadaSemFechamento, NaoEsperaOCaixaESoltaParcelas)
{
    const QString tipo = QString::fromLatin1(GetParam().tipo);
    const bool cartao = tipo.startsWith(QLatin1String("FPCARTAO"));
    const int v = rascunho(tipo);
    {
        TFrmCadNFeLogica l(dm.DBConexao);
        l.AbrirNFe(v);
        if (cartao) {
            l.QryVenda().setValue(QStringLiteral("CARTAO_TPBANDEIRA"), QStringLiteral("06"));
            l.QryVenda().setValue(QStringLiteral("CARTAO_CNPJ"), QStringLiteral("01.425.787/0001-04"));
            l.QryVenda().setValue(QStringLiteral("CARTAO_NUMERO_AUTORIZACAO"), QStringLiteral("AUT777"));
            ASSERT_TRUE(l.ParcelarCartao(TCartaoParcelas{formas.value(tipo), 1, QStringLiteral("NSU777"), false}))
                << mostradas().join(u'\n').toStdString();
        } else {
            ASSERT_TRUE(l.GerarContasReceber()) << mostradas().join(u'\n').toStdString();
        }
        ASSERT_TRUE(l.Salvar()) << mostradas().join(u'\n').toStdString();
    }
    const QString tabela = cartao ? QStringLiteral("FIN_CARTAO") : QStringLiteral("FIN_CTARECEBER");
    ASSERT_GT(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDVENDA = :V").arg(tabela), {{"V", v}}), 0);
    transmitirSemFechar(v, false, true);
    ASSERT_EQ(situacao(v), QStringLiteral("NFE_CONTINGENCIA_A_FECHAR"));
    // The user's register open (the shop's fixture opens it).
    const int caixa = valorInteiro(QStringLiteral("SELECT MAX(ID) FROM CAIXA WHERE STATUS = 'ABERTO'"));
    ASSERT_GT(caixa, 0);

    // Another terminal holds the user's register row (as its closing does) until the send is over.
    Connection outro;
    outro.open(dm.DBConexao.params());
    Transaction t(outro);
    t.start();
    Query trava(outro, QStringLiteral("SELECT ID FROM CAIXA WHERE ID = :C WITH LOCK"));
    trava.setTransaction(&t);
    trava.param(QStringLiteral("C")).setInteger(caixa);
    trava.open();
    trava.close();

    autoridade->roteirizarNumero(1, 302, QStringLiteral("Uso Denegado: Irregularidade fiscal do destinatario"));
    tela.clear();
    {
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.AbrirNFe(v);
        assistente.VerificarInternet = [] { return true; };
        EXPECT_NE(assistente.Transmitir(), Fim::Concluida);
    }
    t.rollback();
    const std::string ditas = mostradas().join(u'\n').toStdString();
    ASSERT_EQ(doNumero(1).size(), 1);
    EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("DENEGADO")) << ditas;
    EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLO_DENEGACAO")), doNumero(1)[0].nProt) << ditas;
    EXPECT_EQ(situacao(v), QStringLiteral("DENEGADA")) << ditas;
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CARTAO WHERE IDVENDA = :V AND "
                                          "COALESCE(QUITADO, 'NAO') <> 'SIM'"),
                           {{"V", v}}),
              0);
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM FIN_CTARECEBER WHERE IDVENDA = :V AND "
                                          "(QUITADO <> 'CENCELADO' OR OBSERVACAO NOT LIKE '%CANCELADO: VENDA DENEGADA ID:%')"),
                           {{"V", v}}),
              0);
    EXPECT_TRUE(caixaDaVenda(v).isEmpty()) << caixaDaVenda(v).join(u'\n').toStdString();
    EXPECT_EQ(movimentos(v, caixa), 0);
    EXPECT_EQ(estornosAguardando(v), 0);
}

INSTANTIATE_TEST_SUITE_P(Respostas, UmaConversaSefazNFeDenegadaSemFechamento,
                         ::testing::Values(CasoDenegadaSemFechamento{"Cartao", "FPCARTAOCREDITO"},
                                           CasoDenegadaSemFechamento{"CreditoLoja", "FPCREDITOLOJA"}),
                         [](const ::testing::TestParamInfo<CasoDenegadaSemFechamento>& i) {
                             return std::string(i.param.nome);
                         });

// The wizard's "F3 | Transmitir" of a contingency NF-e while another terminal holds the sale's turn
// with the authority: the user reads who holds it and, once, that nothing was done by this
// terminal; nothing is sent.
TEST_F(UmaConversaSefazNFe, VezDeOutroTerminalDitaUmaVez)
{
    const int v = rascunho(QStringLiteral("FPDINHEIRO"));
    transmitirSemFechar(v, false, true);
    ASSERT_EQ(situacao(v), QStringLiteral("NFE_CONTINGENCIA_A_FECHAR"));
    Connection outro;
    outro.open(dm.DBConexao.params());
    tela.clear();
    {
        TVezVenda vez(outro, v, QStringLiteral("CAIXA-03"), TVezVenda::TAcao::Transmissao);
        TFrmCadNFeLogica assistente(dm.DBConexao);
        assistente.AbrirNFe(v);
        assistente.VerificarInternet = [] { return true; };
        EXPECT_NE(assistente.Transmitir(), Fim::Concluida);
    }
    const QString ditas = mostradas().join(u'\n');
    EXPECT_TRUE(ditas.contains(QStringLiteral("A venda %1 está sendo transmitida no terminal CAIXA-03").arg(v)))
        << ditas.toStdString();
    EXPECT_EQ(ditas.count(QStringLiteral("por este terminal")), 1) << ditas.toStdString();
    EXPECT_FALSE(ditas.contains(QStringLiteral("Ocorreu um erro"))) << ditas.toStdString();
    EXPECT_TRUE(doNumero(1).isEmpty());
    EXPECT_EQ(situacao(v), QStringLiteral("NFE_CONTINGENCIA_A_FECHAR"));
}

// The NF-e list's "Inutilizar | F5": the authority voided the range (102) and the program died
// before its record committed. Pressed again for the same range, the authority answers 563 (that
// range is voided) and the range is recorded; pressed for a number of it, the authority answers 256
// and nothing is written twice.
TEST_F(UmaConversaSefazNFe, InutilizacaoMortaDepoisDo102ERegistradaDeNovo)
{
    executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SERIE = 1, NFE_SEQUENCIA = 20 WHERE EMPRESA = 1"));
    modulo().SetCertificados();
    const QString justificativa = QStringLiteral("NUMERACAO PULADA POR FALHA DO SISTEMA");
    const int ano = relogio.now().date().year();
    TEventosNotaFiscal eventos(modulo().FisNFe1(), dm.DBConexao);
    const auto inutilizar = [&](int inicial, int final) -> QString {
        try {
            const TConversaSefaz::TInutilizacao feita =
                eventos.InutilizarFaixa(1, QString::fromLatin1(TestPki::CNPJ), justificativa, ano, 1, inicial, final);
            return feita.Aviso.isEmpty() ? QStringLiteral("102 ") + feita.Protocolo : feita.Aviso;
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    };
    const auto registradas = [&] {
        return valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = 1 AND TIPO_NF = 'NFE' AND "
                                           "NFE_SITUACAOCODIGO = '5' AND NUMERO_NOTAFISCAL BETWEEN 10 AND 12"));
    };
    // Killed after the authority's answer, before the record's commit.
    Checkpoint::setHandler([](const QString& passo) {
        if (passo == QLatin1String(RegrasEventosNFe::PassoNumeroInutilizacao))
            throw std::runtime_error("queda simulada");
    });
    EXPECT_TRUE(inutilizar(10, 12).contains(QStringLiteral("não foram registrados")));
    Checkpoint::setHandler({});
    ASSERT_EQ(registradas(), 0);

    const QString faixa = inutilizar(10, 12);
    EXPECT_TRUE(faixa.contains(QStringLiteral("já estavam inutilizados (563 - "))) << faixa.toStdString();
    EXPECT_EQ(registradas(), 3);
    for (int n = 10; n <= 12; ++n) {
        SCOPED_TRACE(n);
        const QString um = inutilizar(n, n);
        EXPECT_TRUE(um.contains(QStringLiteral("já estava inutilizado"))) << um.toStdString();
    }
    EXPECT_EQ(registradas(), 3);
    // Once more: nothing is written twice.
    EXPECT_TRUE(inutilizar(11, 11).contains(QStringLiteral("já estava inutilizado")));
    EXPECT_EQ(registradas(), 3);
}

namespace {

// The NF-e list's keys that ask the authority, pressed with no register of the user open.
enum class TeclaSemCaixa { Transmitir, Concluir, Cancelar, CCe, Inutilizar };

struct CasoSemCaixa
{
    const char* nome;
    TeclaSemCaixa tecla;
    const char* tipo; // the NF-e's payment
    bool aguarda;     // money the key would post waits for "Lançar no Caixa | F10"
};

class UmaConversaSefazSemCaixa : public UmaConversaSefazNFe, public testing::WithParamInterface<CasoSemCaixa>
{
protected:
    void SetUp() override
    {
        UmaConversaSefazNFe::SetUp();
        // ANA, the register's operator, uses the list; GERENTE posts what waits.
        executar(QStringLiteral("UPDATE OR INSERT INTO CAD_USUARIO (CODIGO, NOME, USERNAME, NIVEL, FK_EMPRESA, ATIVO) "
                                "VALUES (7, 'ANA', 'ANA', 'ADMIN', 1, 'SIM') MATCHING (CODIGO)"));
        entrar(7, QStringLiteral("ANA"));
    }
    void entrar(int codigo, const QString& nome)
    {
        usuario.EncerrarSessao();
        usuario.IniciarSessao(codigo, nome, nome.toLower());
    }
    // The sale's cash movements in force: register|credit|debit, in order.
    QStringList dinheiro(int v)
    {
        QStringList r;
        Query q(dm.DBConexao, QStringLiteral("SELECT ID_CAIXA, VLR_CREDITO, VLR_DEBITO FROM CAIXA_MOVIMENTO WHERE "
                                             "ID_VENDA = :V AND COALESCE(ESTORNADO, 'NAO') <> 'SIM' ORDER BY CODIGO"));
        q.param(QStringLiteral("V")).setInteger(v);
        for (q.open(); !q.eof(); q.next())
            r << QStringLiteral("%1|%2|%3")
                     .arg(q.field(0).asInteger())
                     .arg(q.field(1).asCurrency().toXml(0), q.field(2).asCurrency().toXml(0));
        return r;
    }
    QList<A::TRegistro> registros(A::TMudanca mudanca)
    {
        QList<A::TRegistro> r;
        for (const A::TRegistro& c : autoridade->registros())
            if (c.mudanca == mudanca)
                r << c;
        return r;
    }
    // The list on tab `aba`, sale v's row chosen, key `tecla` pressed; closed after.
    void pressionar(int aba, int v, Qt::Key tecla)
    {
        QPointer<TFrmNotaFiscal> l = lista(aba, v);
        ASSERT_TRUE(l) << "sale " << v << " on tab " << aba;
        QTest::keyClick(l->edtLoc, tecla);
        if (l)
            l->close();
    }
};

} // namespace

// With no register of the user open, each of the NF-e list's requests reaches the authority and
// is recorded: the send ("Alterar | F3", then the wizard's "F3 | Transmitir"), the closing left
// undone ("Concluir | F6"), the cancellation ("Cancelar | F4"), the correction letter (F8) and the
// voiding ("Inutilizar | F5"). Money the key would post waits; the message names
// "Lançar no Caixa | F10", which pressed by a user with a register open posts it there once, and
// pressed again moves nothing more.
TEST_P(UmaConversaSefazSemCaixa, PedidosSemCaixaEDinheiroPeloF10)
{
    const CasoSemCaixa& caso = GetParam();
    const QString tipo = QString::fromLatin1(caso.tipo);
    const int fechado = caixa();
    const int v = rascunho(tipo);
    int aba = 1;
    int abaDoDinheiro = 1;
    Qt::Key tecla = Qt::Key_F3;
    switch (caso.tecla) {
    case TeclaSemCaixa::Transmitir:
        aba = 0;
        break;
    case TeclaSemCaixa::Concluir:
        // Authorised, the closing stopped before its register step.
        transmitirSemFechar(v, true, true);
        ASSERT_EQ(situacao(v), QStringLiteral("NFE_AUTORIZADA_A_FECHAR")) << mostradas().join(u'\n').toStdString();
        tecla = Qt::Key_F6;
        break;
    case TeclaSemCaixa::Cancelar:
    case TeclaSemCaixa::CCe:
    case TeclaSemCaixa::Inutilizar:
        ASSERT_EQ(transmitirRascunho(v), Fim::Concluida) << mostradas().join(u'\n').toStdString();
        tecla = caso.tecla == TeclaSemCaixa::Cancelar ? Qt::Key_F4 : caso.tecla == TeclaSemCaixa::CCe ? Qt::Key_F8 : Qt::Key_F5;
        abaDoDinheiro = 2;
        break;
    }
    const QStringList dinheiroAntes = dinheiro(v);
    tela.answer(true); // "Confirma o fechamento do caixa...?"
    ASSERT_EQ(FecharCaixaDoOperador(dm), fechado) << mostradas().join(u'\n').toStdString();
    ASSERT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM CAIXA WHERE STATUS = 'ABERTO'")), 0);
    if (caso.tecla == TeclaSemCaixa::Inutilizar)
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET NFE_SERIE = 1, NFE_SEQUENCIA = 20 WHERE EMPRESA = 1"));

    TFrmNotaFiscal::AbrirCadNFe = [this](QWidget*, const TAberturaCadNFe& a) {
        TFrmCadNFeLogica assistente(dmConexao->DBConexao);
        assistente.VerificarInternet = [] { return true; };
        assistente.AbrirNFe(a.Codigo);
        // A draft: "F5 | Gravar", then "F3 | Transmitir".
        if (!assistente.PodeTransmitir())
            ASSERT_TRUE(assistente.Salvar()) << mostradas().join(u'\n').toStdString();
        ASSERT_TRUE(assistente.PodeTransmitir());
        if (coluna(a.Codigo, QStringLiteral("NFE_VALIDADO")) != u"SIM")
            tela.answer(true); // "Finalizar Nota Fiscal e baixar estoque?"
        EXPECT_EQ(assistente.Transmitir(), TFimTransmissao::Concluida) << mostradas().join(u'\n').toStdString();
    };
    const QString justificativa = QStringLiteral("cliente desistiu da compra");
    RoteiroModal roteiro;
    switch (caso.tecla) {
    case TeclaSemCaixa::Transmitir:
    case TeclaSemCaixa::Concluir:
        break;
    case TeclaSemCaixa::Cancelar:
        // Cash a closed register counted: asked first whether to cancel with its refund waiting.
        tela.answer(true);
        roteiro.esperar(QStringLiteral("FrmNFeCancelar"), [&](QWidget* d) {
            QTest::keyClicks(d->findChild<QPlainTextEdit*>(QStringLiteral("dbMemoJustificar")), justificativa);
            d->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
        });
        tela.answer(true); // "Tem certeza que deseja CANCELAR esta NF-e?"
        roteiro.esperar(QStringLiteral("FrmNotaFiscalSituacaoSEFAZ"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
        break;
    case TeclaSemCaixa::CCe:
        roteiro.esperar(QStringLiteral("FrmNFeCC"), [](QWidget* d) {
            QTest::keyClicks(d->findChild<QPlainTextEdit*>(QStringLiteral("memoJustificativa")),
                             QStringLiteral("Endereco de entrega: Rua das Flores, 100"));
            d->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
        });
        tela.answer(true); // "Tem certeza que deseja enviar a Carta de Correção?"
        break;
    case TeclaSemCaixa::Inutilizar:
        roteiro.esperar(QStringLiteral("FrmNFeInutilizar"), [&](QWidget* d) {
            QTest::keyClicks(d->findChild<QPlainTextEdit*>(QStringLiteral("MemoJustificativa")),
                             QStringLiteral("numeracao pulada por falha do sistema"));
            d->findChild<QSpinBox*>(QStringLiteral("EditNumInicial"))->setValue(10);
            d->findChild<QSpinBox*>(QStringLiteral("EditNumFinal"))->setValue(11);
            d->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
        });
        tela.answer(true); // "INUTILIZAR NUMERAÇÃO DE NFe ... Tem certeza que deseja inutilizar?"
        break;
    }
    tela.clear();
    pressionar(aba, v, tecla);
    EXPECT_TRUE(roteiro.concluido());
    const QString mostrado = mostradas().join(u'\n');
    EXPECT_FALSE(mostrou(QStringLiteral("abra o Caixa"))) << mostrado.toStdString();
    EXPECT_FALSE(mostrou(QStringLiteral("Abra um caixa"))) << mostrado.toStdString();

    // The request reached the authority and is recorded.
    const int numero = coluna(v, QStringLiteral("NUMERO_NOTAFISCAL")).toInt();
    switch (caso.tecla) {
    case TeclaSemCaixa::Transmitir:
    case TeclaSemCaixa::Concluir:
        ASSERT_EQ(doNumero(numero).size(), 1) << mostrado.toStdString();
        EXPECT_EQ(doNumero(numero)[0].cStat, 100);
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("FECHADO")) << mostrado.toStdString();
        EXPECT_EQ(coluna(v, QStringLiteral("NFE_PROTOCOLOUSO")), doNumero(numero)[0].nProt);
        break;
    case TeclaSemCaixa::Cancelar:
        ASSERT_EQ(registros(A::TMudanca::Cancelada).size(), 1);
        EXPECT_EQ(coluna(v, QStringLiteral("STATUS")), QStringLiteral("CANCELADO")) << mostrado.toStdString();
        EXPECT_EQ(coluna(v, QStringLiteral("CANCELAMENTO_PROTOCOLO")), registros(A::TMudanca::Cancelada)[0].nProt);
        EXPECT_TRUE(mostrou(QStringLiteral("cancelada com sucesso"))) << mostrado.toStdString();
        break;
    case TeclaSemCaixa::CCe:
        ASSERT_EQ(registros(A::TMudanca::Evento).size(), 1);
        EXPECT_TRUE(registros(A::TMudanca::Evento)[0].detalhe.startsWith(QStringLiteral("110110/1")));
        EXPECT_TRUE(coluna(v, QStringLiteral("NFE_SITUACAOSEFAZ")).contains(QStringLiteral("[Carta de Correção Enviada]")));
        EXPECT_TRUE(mostrou(QStringLiteral("Carta de Correção enviada com sucesso"))) << mostrado.toStdString();
        break;
    case TeclaSemCaixa::Inutilizar:
        ASSERT_EQ(registros(A::TMudanca::Inutilizada).size(), 1);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VENDAS WHERE EMPRESA = 1 AND TIPO_NF = 'NFE' AND "
                                              "NFE_SITUACAOCODIGO = '5' AND NUMERO_NOTAFISCAL BETWEEN 10 AND 11")),
                  2);
        EXPECT_TRUE(mostrou(QStringLiteral("INUTILIZAÇÃO REALIZADA COM SUCESSO!"))) << mostrado.toStdString();
        break;
    }
    const bool estorno = caso.tecla == TeclaSemCaixa::Cancelar;
    if (!caso.aguarda) {
        // Nothing of the sale's money moved.
        EXPECT_EQ(dinheiro(v), dinheiroAntes);
        EXPECT_EQ(estornosAguardando(v), 0);
        EXPECT_FALSE(mostrou(QStringLiteral("Lançar no Caixa | F10"))) << mostrado.toStdString();
        return;
    }
    // The money waits, in no register; the message names the key that posts it.
    EXPECT_EQ(dinheiro(v), dinheiroAntes);
    EXPECT_TRUE(mostrou(QStringLiteral("\"Lançar no Caixa | F10\""))) << mostrado.toStdString();
    EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_AGUARDANDO_CAIXA WHERE CODIGO = :V"), {{"V", v}}),
              estorno ? 0 : 1);
    EXPECT_EQ(estornosAguardando(v), estorno ? 1 : 0);

    // The office's manager, a register of his own open, presses F10 on the row; then again.
    entrar(8, QStringLiteral("GERENTE"));
    const int gerente = abrirCaixa();
    ASSERT_GT(gerente, 0);
    EXPECT_EQ(dinheiro(v), dinheiroAntes) << "his opening posts only his own";
    const QStringList lancado =
        dinheiroAntes + QStringList{estorno ? QStringLiteral("%1|0|20").arg(gerente) : QStringLiteral("%1|20|0").arg(gerente)};
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        QPointer<TFrmNotaFiscal> l = lista(abaDoDinheiro, v);
        ASSERT_TRUE(l);
        if (vez == 1) {
            const QAbstractItemModel* modelo = l->DBGrid2->model();
            EXPECT_EQ(modelo->index(l->DBGrid2->currentIndex().row(), modelo->columnCount() - 1).data().toString(),
                      estorno ? QStringLiteral("ESTORNO AGUARDANDO CAIXA: Lançar no Caixa | F10")
                              : QStringLiteral("AGUARDANDO CAIXA: Lançar no Caixa | F10"));
            tela.answer(true); // "Lançá-lo no caixa ..., aberto agora?"
        }
        tela.clear();
        QTest::keyClick(l->edtLoc, Qt::Key_F10);
        if (vez == 1) {
            EXPECT_TRUE(mostrou(QStringLiteral("lançado no caixa %1").arg(gerente))) << mostradas().join(u'\n').toStdString();
            // Issued with no register, it names none in the question.
            EXPECT_FALSE(mostrou(QStringLiteral("caixa 0"))) << mostradas().join(u'\n').toStdString();
        }
        if (l)
            l->close();
        EXPECT_EQ(dinheiro(v), lancado);
        EXPECT_EQ(estornosAguardando(v), 0);
        EXPECT_EQ(valorInteiro(QStringLiteral("SELECT COUNT(*) FROM VIEW_VENDAS_AGUARDANDO_CAIXA WHERE CODIGO = :V"),
                               {{"V", v}}),
                  0);
    }
    // The cashier's next opening finds nothing more.
    entrar(7, QStringLiteral("ANA"));
    (void)abrirCaixa();
    EXPECT_EQ(dinheiro(v), lancado);
}

INSTANTIATE_TEST_SUITE_P(
    Teclas, UmaConversaSefazSemCaixa,
    testing::Values(CasoSemCaixa{"transmitir_dinheiro", TeclaSemCaixa::Transmitir, "FPDINHEIRO", true},
                    CasoSemCaixa{"transmitir_pix", TeclaSemCaixa::Transmitir, "FPINSTANTANEO", false},
                    CasoSemCaixa{"concluir_dinheiro", TeclaSemCaixa::Concluir, "FPDINHEIRO", true},
                    CasoSemCaixa{"cancelar_dinheiro", TeclaSemCaixa::Cancelar, "FPDINHEIRO", true},
                    CasoSemCaixa{"carta_de_correcao", TeclaSemCaixa::CCe, "FPDINHEIRO", false},
                    CasoSemCaixa{"inutilizar", TeclaSemCaixa::Inutilizar, "FPDINHEIRO", false}),
    [](const testing::TestParamInfo<CasoSemCaixa>& p) { return std::string(p.param.nome); });
