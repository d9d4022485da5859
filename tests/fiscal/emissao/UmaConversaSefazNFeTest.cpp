// The NF-e's conversation with the authority: an answer that says the authority holds the document
// in a state not confirmed here (205, then a situation query that fails) closes, bills, posts,
// prints and mails nothing, and tells which key asks again; that key, pressed, records the denial
// once, and no refund waits for money the sale never received. The NF-e list's voiding killed after
// the authority's 102, pressed again, records the numbers by the same code as the NFC-e list.
// Drafts go through the wizard's logic and the NF-e list as the user presses its keys, against
// the strict simulated authority.

#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>

#include <chrono>

#include <gtest/gtest.h>

#include "core/TSituacaoVenda.h"
#include "core/TdmConexao.h"
#include "fiscal/emissao/TFrmCadNFeLogica.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "platform/money/Checkpoint.h"
#include "platform/net/MailOutbox.h"
#include "tests/fiscal/emissao/AssistenteNFeTeste.h"
#include "tests/support/LocalSmtpServer.h"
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

} // namespace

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

// The NF-e list's "Inutilizar | F5": the authority voided the range (102) and the program died
// before its record committed. Pressed again for the same range, the authority answers 563 and the
// user is told to void the numbers one by one; pressed for each number, each is recorded as voided,
// as the NFC-e list records it.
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
    EXPECT_TRUE(faixa.contains(QStringLiteral("Código: 563"))) << faixa.toStdString();
    EXPECT_TRUE(faixa.contains(QStringLiteral("um a um"))) << faixa.toStdString();
    EXPECT_EQ(registradas(), 0);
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
