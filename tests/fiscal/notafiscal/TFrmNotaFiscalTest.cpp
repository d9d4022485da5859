// The NF-e list offscreen on the fiscal test shop, driven by objectName and keys: the tabs and
// their panels, the keys that act while a panel is enabled (hidden or not), the cash-register
// test, the edit through the wizard's hook, and a whole cancellation through the dialogs, the
// question and the situation window.

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "fiscal/danfe/TFisNFeDANFeRelatorio.h"
#include "fiscal/emissao/TFrmCadNFe.h"
#include "fiscal/notafiscal/TFrmNFeCC.h"
#include "fiscal/notafiscal/TFrmNotaFiscal.h"
#include "fiscal/notafiscal/TFrmNotaFiscalSituacaoSEFAZ.h"
#include "tests/fiscal/notafiscal/NotasEmitidasTeste.h"
#include "platform/net/TFisMail.h"
#include "platform/print/ReportOutput.h"
#include "tests/fiscal/danfe/LeituraPDF.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/MensagemEmail.h"
#include "tests/support/RecordingPreviewer.h"
#include "tests/support/RoteiroModal.h"
#include "tests/support/TestPki.h"
#include "tests/support/SituacaoDeTeste.h"

namespace {

class TelaNotaFiscal : public NotasEmitidasTeste
{
protected:
    void SetUp() override
    {
        montarNotas();
        inserirUsuario(7, QStringLiteral("ANA"), QStringLiteral("ADMIN"), 1);
        usuario.IniciarSessao(7, QStringLiteral("ANA"), QStringLiteral("ana"));
    }
    void TearDown() override { TFrmNotaFiscal::AbrirCadNFe = nullptr; }
    QPointer<TFrmNotaFiscal> abrir()
    {
        QPointer<TFrmNotaFiscal> j = CriarFormulario<TFrmNotaFiscal>();
        j->show();
        return j;
    }
    static void tecla(QWidget* w, Qt::Key k) { QTest::keyClick(w, k); }
    // Typed one character at a time, as a keyboard with those keys would (beyond ASCII too).
    static void digitar(QWidget* w, const QString& texto)
    {
        for (const QChar c : texto) {
            QKeyEvent press(QEvent::KeyPress, c.isLetter() ? int(c.toUpper().unicode()) : 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
    }
    QString ultima() const { return tela.messages().isEmpty() ? QString() : tela.messages().last().text; }
    // The shop's mail server at `porta` (user "loja@exemplo.com.br", no password) and the
    // customer's address.
    void correioDaLoja(quint16 porta)
    {
        empresaColunas({{QStringLiteral("EMAIL_SMTPHOST"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("EMAIL_SMTPPORTA"), int(porta)},
                        {QStringLiteral("EMAIL_USUARIO"), QStringLiteral("loja@exemplo.com.br")},
                        {QStringLiteral("EMAIL_NOME"), QStringLiteral("Loja Modelo")}});
        executar(QStringLiteral("UPDATE CAD_CLIENTES SET EMAIL = 'cliente@exemplo.com.br' WHERE CODIGO = :C"),
                 {{"C", cliente()}});
        modulo().FisMail1().setCaFile(TestPki::instance().caPem());
    }
};

TEST_F(TelaNotaFiscal, TabsPanelsAndKeys)
{
    const int aberta = linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 77}});
    (void)aberta;
    const int emitida = emitir(701);
    QPointer<TFrmNotaFiscal> j = abrir();
    EXPECT_EQ(j->windowTitle(), QStringLiteral("Nota Fiscal Eletrônica - NFe"));
    EXPECT_EQ(j->TabSet1->count(), 8);
    EXPECT_EQ(j->TabSet1->tabText(6), QStringLiteral("Contingência"));
    EXPECT_EQ(j->Linhas(), 1);
    EXPECT_TRUE(j->pnAlterar->isVisible());
    EXPECT_FALSE(j->pnCancelar->isVisible());
    EXPECT_EQ(j->lblTotal->text(), QStringLiteral("TOTAL DE NF-E  | 0,00"));
    // F4 is no key of a draft: "Aberta" does not offer it, and pressed it does nothing.
    EXPECT_FALSE(j->pnCancelar->isEnabled());
    tela.clear();
    tecla(j->edtLoc, Qt::Key_F4);
    EXPECT_TRUE(tela.messages().isEmpty()) << ultima().toStdString();

    j->TabSet1->setCurrentIndex(1);
    EXPECT_EQ(j->Linhas(), 1);
    EXPECT_EQ(j->CodigoSelecionado(), emitida);
    // Authorised, its closing still to do: the wizard's F3 finishes it too.
    for (QWidget* p : {j->pnAlterar, j->pnCancelar, j->pnInutilizar, j->pnImprimir, j->pnCCe, j->pnEmail})
        EXPECT_TRUE(p->isVisible() && p->isEnabled()) << p->objectName().toStdString();
    EXPECT_EQ(j->lblTotal->text(), QStringLiteral("TOTAL DE NF-E  | 20,00"));
    j->TabSet1->setCurrentIndex(6);
    EXPECT_TRUE(j->pnAlterar->isVisible());
    j->TabSet1->setCurrentIndex(1);
    // A disabled panel's key does nothing.
    j->pnCCe->setEnabled(false);
    tela.clear();
    tecla(j->edtLoc, Qt::Key_F8);
    EXPECT_TRUE(tela.messages().isEmpty());
    j->pnCCe->setEnabled(true);
    // The search follows the typed text in capitals; Up and Down move the list.
    QTest::keyClicks(j->edtLoc, QStringLiteral("9"));
    EXPECT_EQ(j->Linhas(), 0);
    tecla(j->edtLoc, Qt::Key_Backspace);
    EXPECT_EQ(j->Linhas(), 1);
    // F4 runs the cancellation's own tests: this row has lost its file.
    executar(QStringLiteral("UPDATE VENDAS SET NFE_ARQUIVO = NULL WHERE CODIGO = :V"), {{"V", emitida}});
    tecla(j->edtLoc, Qt::Key_F4);
    EXPECT_TRUE(ultima().endsWith(QStringLiteral("Arquivo XML não foi encontrado.\r\nArquivo: <não encontrado>"))) << ultima().toStdString();
    j->DBGrid2TitleClick(3);
    QTest::keyClicks(j->edtLoc, QStringLiteral("jose"));
    EXPECT_EQ(j->edtLoc->text(), QStringLiteral("JOSE"));
    tecla(j->edtLoc, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(j);
}

TEST_F(TelaNotaFiscal, EditWithOrWithoutRegister)
{
    const int um = linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 81}, {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("1")}});
    const int quatro = linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 84}, {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("4")}});
    const int sete = linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 87}, {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("7")}});
    const int emitida = emitir(781);
    QList<TAberturaCadNFe> aberturas;
    bool lancar = false;
    TFrmNotaFiscal::AbrirCadNFe = [&](QWidget*, const TAberturaCadNFe& a) {
        aberturas << a;
        if (lancar)
            throw std::runtime_error("falha no assistente");
    };
    QPointer<TFrmNotaFiscal> j = abrir();
    // No request needs a register: with none open, or one open on another terminal, "Novo | F2"
    // and "Alterar | F3" open the wizard and nothing tells of a register.
    for (const char* terminal : {"", "CAIXA-09"}) {
        SCOPED_TRACE(terminal);
        executar(QStringLiteral("UPDATE CAIXA SET STATUS = :S, NOME_TERMINAL = :T WHERE ID = :C"),
                 {{"S", QString::fromLatin1(*terminal ? "ABERTO" : "FECHADO")},
                  {"T", QString::fromLatin1(*terminal ? terminal : "CAIXA-01")},
                  {"C", caixa()}});
        for (const auto& [k, codigo] : {std::pair{Qt::Key_F2, -1}, std::pair{Qt::Key_F3, um}}) {
            j->TabSet1->setCurrentIndex(0);
            ASSERT_EQ(j->CodigoSelecionado(), um);
            tela.clear();
            const int antes = int(aberturas.size());
            tecla(j->edtLoc, k);
            EXPECT_TRUE(tela.messages().isEmpty()) << int(k) << ultima().toStdString();
            ASSERT_EQ(int(aberturas.size()), antes + 1) << int(k);
            EXPECT_EQ(aberturas.last().Codigo, codigo);
        }
    }
    j->TabSet1->setCurrentIndex(0);
    ASSERT_EQ(j->CodigoSelecionado(), um);
    aberturas.clear();
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'ABERTO', NOME_TERMINAL = 'CAIXA-01' WHERE ID = :C"), {{"C", caixa()}});

    tecla(j->edtLoc, Qt::Key_F2);
    ASSERT_EQ(aberturas.size(), 1);
    EXPECT_EQ(aberturas[0].Codigo, -1);
    for (const auto& [aba, venda, situacao] : {std::tuple{0, um, "1"}, std::tuple{3, quatro, "4"}, std::tuple{6, sete, "7"}}) {
        j->TabSet1->setCurrentIndex(aba);
        ASSERT_EQ(j->CodigoSelecionado(), venda);
        tecla(j->edtLoc, Qt::Key_F3);
        EXPECT_EQ(aberturas.last().Codigo, venda);
        EXPECT_EQ(aberturas.last().Situacao, QString::fromLatin1(situacao));
        EXPECT_EQ(aberturas.last().Serie, 1);
    }
    EXPECT_EQ(TFrmNotaFiscal::HabilitacaoCadNFe(QStringLiteral("4")).Panel2, false);
    EXPECT_EQ(TFrmNotaFiscal::HabilitacaoCadNFe(QStringLiteral("7")).btnTransmitir, true);
    EXPECT_EQ(TFrmNotaFiscal::HabilitacaoCadNFe(QStringLiteral("1")).btnTransmitir, false);
    // The wizard raised: the panel comes back and the list is read again (the draft put in
    // contingency meanwhile joins the tab).
    lancar = true;
    SituacaoDeTeste::Levar(dm.DBConexao, um, {{QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("7"), {}}});
    tecla(j->edtLoc, Qt::Key_F3);
    EXPECT_TRUE(j->pnAlterar->isEnabled());
    EXPECT_EQ(j->Linhas(), 2);
    // Transmitted (and closed) by another terminal after the list was read: the state stored now
    // decides.
    lancar = false;
    for (const int v : {sete, um})
        SituacaoDeTeste::Levar(dm.DBConexao, v,
                               {{QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("100"), {}},
                                {QStringLiteral("STATUS"), QStringLiteral("FECHADO"), {}}});
    const int abertas = int(aberturas.size());
    tecla(j->edtLoc, Qt::Key_F3);
    EXPECT_EQ(int(aberturas.size()), abertas);
    EXPECT_TRUE(ultima().endsWith(QStringLiteral("Não é possivel alterar NFe Transmitida!"))) << ultima().toStdString();
    // Another state cannot be edited: the closed NF-e enables no "Alterar", and its action says why.
    j->TabSet1->setCurrentIndex(1);
    ASSERT_EQ(j->CodigoSelecionado(), um);
    const int antes = int(aberturas.size());
    EXPECT_FALSE(j->pnAlterar->isEnabled());
    tela.clear();
    tecla(j->edtLoc, Qt::Key_F3);
    EXPECT_EQ(int(aberturas.size()), antes);
    EXPECT_TRUE(tela.messages().isEmpty()) << ultima().toStdString();
    j->BtnAlterarClick();
    EXPECT_EQ(int(aberturas.size()), antes);
    EXPECT_TRUE(ultima().endsWith(QStringLiteral("Não é possivel alterar NFe Transmitida!")));
    (void)emitida;
    // Authorised and its closing left undone (as an earlier version's send left 'TRANSMITIDO' over
    // the closed sale): opened, for the wizard's "F3 | Transmitir" to finish it.
    SituacaoDeTeste::ComoVersaoAntiga(dm.DBConexao, [&] {
        executar(QStringLiteral("UPDATE VENDAS SET STATUS = 'TRANSMITIDO' WHERE CODIGO = :V"), {{"V", um}});
    });
    j->btnFiltrarClick();
    for (int linha = 0; linha < j->Linhas() && j->CodigoSelecionado() != um; ++linha)
        j->DBGrid2->setCurrentIndex(j->DBGrid2->model()->index(linha, 0));
    ASSERT_EQ(j->CodigoSelecionado(), um);
    tecla(j->edtLoc, Qt::Key_F3);
    ASSERT_EQ(int(aberturas.size()), antes + 1);
    EXPECT_EQ(aberturas.last().Codigo, um);
    j->close();
}

// The opener the program installs: F2 shows the wizard on a new NF-e, F3 on the chosen one with
// the controls its state allows; the list is read again when it closes.
TEST_F(TelaNotaFiscal, TheInstalledOpenerShowsTheWizard)
{
    const int quatro = linhaVenda({{QStringLiteral("NUMERO_NOTAFISCAL"), 84}, {QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("4")}});
    executar(QStringLiteral("UPDATE CAIXA SET STATUS = 'ABERTO', NOME_TERMINAL = 'CAIXA-01' WHERE ID = :C"), {{"C", caixa()}});
    TFrmNotaFiscal::AbrirCadNFe = AbrirCadNFeDaLista;
    QPointer<TFrmNotaFiscal> j = abrir();
    bool novo = false;
    bool editado = false;
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmCadNFe"), [&](QWidget* janela) {
            auto* cad = qobject_cast<TFrmCadNFe*>(janela);
            ASSERT_NE(cad, nullptr);
            novo = cad->btnGravar->isEnabled() && cad->Panel2->isEnabled();
            cad->reject();
        });
        tecla(j->edtLoc, Qt::Key_F2);
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_TRUE(novo);
    j->TabSet1->setCurrentIndex(3);
    ASSERT_EQ(j->CodigoSelecionado(), quatro);
    {
        const THabilitacaoCadNFe h = TFrmNotaFiscal::HabilitacaoCadNFe(QStringLiteral("4"));
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmCadNFe"), [&](QWidget* janela) {
            auto* cad = qobject_cast<TFrmCadNFe*>(janela);
            ASSERT_NE(cad, nullptr);
            editado = cad->Panel2->isEnabled() == h.Panel2 && cad->btnTransmitir->isEnabled() == h.btnTransmitir &&
                      cad->btnGravar->isEnabled() == h.btnGravar && cad->PageProdutos->isEnabled() == h.PageProdutos;
            cad->reject();
        });
        tecla(j->edtLoc, Qt::Key_F3);
        EXPECT_TRUE(roteiro.concluido());
    }
    EXPECT_TRUE(editado);
    EXPECT_TRUE(j->pnAlterar->isEnabled());
    j->close();
}

TEST_F(TelaNotaFiscal, CancellationThroughTheDialogs)
{
    const int v = emitir(801);
    const Currency inicial = estoque();
    QPointer<TFrmNotaFiscal> j = abrir();
    j->TabSet1->setCurrentIndex(1);
    ASSERT_EQ(j->CodigoSelecionado(), v);

    // Declined at the reason.
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNFeCancelar"), [](QWidget* d) { QTest::keyClick(d->findChild<QPushButton*>(QStringLiteral("BtnSair")), Qt::Key_Space); });
        tecla(j->edtLoc, Qt::Key_F4);
    }
    EXPECT_TRUE(ultima().endsWith(QStringLiteral("Desistiu de cancelar a NF-e numero: 801\rApós abrir tela que solicita justificativa.")));
    // 15 characters refused (and stored), then a valid reason; declined at the question.
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNFeCancelar"), [this](QWidget* d) {
            auto* memo = d->findChild<QPlainTextEdit*>(QStringLiteral("dbMemoJustificar"));
            QTest::keyClicks(memo, QStringLiteral("cliente desisti"));
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("painelCaracteres"))->text(), QStringLiteral(" caracteres: 15"));
            d->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
            EXPECT_TRUE(ultima().endsWith(QStringLiteral("O minimo é 16 caracteres.")));
            QTest::keyClicks(memo, QStringLiteral("u da compra"));
            d->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click();
        });
        tela.answer(false);
        tecla(j->edtLoc, Qt::Key_F4);
    }
    EXPECT_TRUE(ultima().endsWith(QStringLiteral("Desistiu de cancelar a NF-e numero: 801")));
    EXPECT_EQ(valor(QStringLiteral("SELECT CANCELAMENTO_MOTIVO FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}),
              QStringLiteral("cliente desistiu da compra"));
    EXPECT_EQ(estoque(), inicial);
    // Confirmed: cancelled, told, and the situation shown.
    QStringList situacao;
    {
        RoteiroModal roteiro;
        roteiro.esperar(QStringLiteral("FrmNFeCancelar"), [](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("BtnOk"))->click(); });
        roteiro.esperar(QStringLiteral("FrmNotaFiscalSituacaoSEFAZ"), [&situacao](QWidget* d) {
            situacao = d->findChild<QPlainTextEdit*>(QStringLiteral("MemoDados"))->toPlainText().split(u'\n');
            QTest::keyClick(d, Qt::Key_Escape);
        });
        tela.answer(true);
        tecla(j->edtLoc, Qt::Key_F4);
    }
    bool avisou = false;
    for (const auto& m : tela.messages())
        avisou = avisou || m.text.endsWith(QStringLiteral("Nota Fiscal 000801 cancelada com sucesso."));
    EXPECT_TRUE(avisou) << ultima().toStdString();
    ASSERT_EQ(situacao.size(), 6);
    EXPECT_EQ(situacao[1], QStringLiteral("SITUAÇÃO DA NOTA FICAL NA SEFAZ:"));
    EXPECT_EQ(situacao[2], QStringLiteral("Chave............: ") + chave(v));
    EXPECT_EQ(situacao[4], QStringLiteral("Código Retorno...: 101"));
    EXPECT_EQ(valor(QStringLiteral("SELECT NFE_SITUACAOCODIGO FROM VENDAS WHERE CODIGO = :V"), {{"V", v}}), QStringLiteral("3"));
    EXPECT_EQ(estoque(), inicial + dinheiro("2"));
    EXPECT_EQ(j->Linhas(), 0);
    // Already cancelled: "Cancelada" offers no F4, which does nothing there; the action says why.
    j->TabSet1->setCurrentIndex(2);
    ASSERT_EQ(j->CodigoSelecionado(), v);
    EXPECT_FALSE(j->pnCancelar->isVisible() || j->pnCancelar->isEnabled());
    tela.clear();
    tecla(j->edtLoc, Qt::Key_F4);
    EXPECT_TRUE(tela.messages().isEmpty()) << ultima().toStdString();
    j->BtnCancelarClick();
    EXPECT_TRUE(ultima().endsWith(QStringLiteral("Essa Nota Fiscal já foi cancelada.")));
    j->close();
}

// The DANFE of a transmitted NF-e, and on "Cancelada" the cancelled layout, both with the key's
// barcode; the print's own failures; the e-mail with the XML and the PDF to the customer.
TEST_F(TelaNotaFiscal, PrintAndEmail)
{
    const int v = emitir(851);
    const QString k = chave(v);
    QPointer<TFrmNotaFiscal> j = abrir();
    // The reprint goes to the preview here (a shop picks its printer there).
    modulo().FisNFeDANFeRL1().MostrarPreview = true;
    auto imprimir = [&](const QString& nome) {
        RecordingPreviewer previa;
        tela.clear();
        tecla(j->edtLoc, Qt::Key_F7);
        EXPECT_TRUE(tela.messages().isEmpty()) << ultima().toStdString();
        if (previa.shown().size() != 1)
            return QString();
        const QString pdf = leitura_pdf::PastaSaida(QStringLiteral("notafiscal")) + u'/' + nome;
        ExportReportPdf(previa.shown()[0].document, pdf);
        QStringList simbolos;
        for (const QStringList& pagina : leitura_pdf::Simbolos(pdf))
            simbolos << pagina;
        EXPECT_TRUE(simbolos.contains(QStringLiteral("CODE-128:") + k)) << simbolos.join(u',').toStdString();
        return leitura_pdf::Texto(pdf);
    };
    j->TabSet1->setCurrentIndex(1);
    const QString normal = imprimir(QStringLiteral("danfe-transmitida.pdf"));
    EXPECT_TRUE(normal.contains(QStringLiteral("DANFE")));
    EXPECT_FALSE(normal.contains(QStringLiteral("CANCELADA")));
    SituacaoDeTeste::Levar(dm.DBConexao, v, {{QStringLiteral("NFE_SITUACAOCODIGO"), QStringLiteral("3"), {}}});
    j->TabSet1->setCurrentIndex(2);
    EXPECT_TRUE(imprimir(QStringLiteral("danfe-cancelada.pdf")).contains(QStringLiteral("CANCELADA")));

    // No key; a file that is no NF-e.
    executar(QStringLiteral("UPDATE VENDAS SET NFE_CHAVEACESSO = NULL WHERE CODIGO = :V"), {{"V", v}});
    tecla(j->edtLoc, Qt::Key_F7);
    EXPECT_TRUE(ultima().endsWith(QStringLiteral("Chave de acesso da NFe não informada!")));
    const QString lixo = raiz.file(QStringLiteral("lixo.xml"));
    QFile f(lixo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<nada/>");
    f.close();
    executar(QStringLiteral("UPDATE VENDAS SET NFE_CHAVEACESSO = :K, NFE_ARQUIVO = :A WHERE CODIGO = :V"),
             {{"K", k}, {"A", lixo}, {"V", v}});
    tecla(j->edtLoc, Qt::Key_F7);
    EXPECT_TRUE(ultima().contains(QStringLiteral("Erro ao gerar PDF do DANFE\r\nDetalhes: "))) << ultima().toStdString();
    EXPECT_TRUE(ultima().contains(QStringLiteral("\r\nClasse: ")));
    EXPECT_TRUE(ultima().endsWith(QStringLiteral("\r\n\r\nNFe: 851")));
    j->close();
}

TEST_F(TelaNotaFiscal, EmailReachesTheCustomer)
{
    LocalSmtpServer servidor{TestPki::instance()};
    correioDaLoja(servidor.port());
    const int v = emitir(861);
    QPointer<TFrmNotaFiscal> j = abrir();
    j->TabSet1->setCurrentIndex(1);
    ASSERT_EQ(j->CodigoSelecionado(), v);
    tecla(j->edtLoc, Qt::Key_F9);
    ASSERT_EQ(servidor.messages().size(), 1) << ultima().toStdString();
    EXPECT_EQ(servidor.messages()[0].rcptTo, QList<QByteArray>{"cliente@exemplo.com.br"});
    const MensagemLida m = lerMensagemEmail(servidor.messages()[0].data);
    ASSERT_GE(m.anexos.size(), 2) << m.erro.toStdString();
    EXPECT_EQ(m.anexos[0].nome, chave(v) + QStringLiteral("-nfe.xml"));
    EXPECT_EQ(m.anexos[1].tipo, QStringLiteral("application/pdf"));
    j->close();
}

// A mail sent from the NF-e list that the server does not take (it asks for a login the shop has
// no password for) is told in the list, with the server's answer; nothing was delivered.
using RecusaComoEEmailJanela = TelaNotaFiscal;

TEST_F(RecusaComoEEmailJanela, AMailTheServerRefusesIsToldWhereItWasSent)
{
    LocalSmtpServer servidor{TestPki::instance()};
    servidor.setCredentials("loja@exemplo.com.br", "segredo");
    correioDaLoja(servidor.port());
    const int v = emitir(862);
    QPointer<TFrmNotaFiscal> j = abrir();
    j->TabSet1->setCurrentIndex(1);
    ASSERT_EQ(j->CodigoSelecionado(), v);
    tecla(j->edtLoc, Qt::Key_F9);
    EXPECT_TRUE(servidor.messages().isEmpty());
    EXPECT_TRUE(ultima().contains(QStringLiteral("530 5.7.0 Authentication required"))) << ultima().toStdString();
    j->close();
}

TEST_F(TelaNotaFiscal, CorrectionDialogCountsAndFilters)
{
    TFrmNFeCC d;
    d.show();
    // What the event's schema takes stays (º, °); a character past it (’) is dropped.
    digitar(d.memoJustificativa, QStringLiteral("ºabc°’çÉ"));
    EXPECT_EQ(d.memoJustificativa->toPlainText(), QStringLiteral("ºabc°çÉ"));
    EXPECT_EQ(d.lblContadorCaracteres->text(), QStringLiteral("Caracteres: 7/1000 (mínimo 15 - faltam 8)"));
    tecla(d.memoJustificativa, Qt::Key_Return);
    digitar(d.memoJustificativa, QStringLiteral("segunda linha"));
    EXPECT_EQ(d.lblContadorCaracteres->text(), QStringLiteral("Caracteres: 21/1000 (OK)"));
    EXPECT_EQ(d.TextoCorrecao(), QStringLiteral("ºabc°çÉ\nsegunda linha"));
    d.setTextoCorrecao(QString(1000, u'a'));
    EXPECT_EQ(d.painelCaracteres->text(), QStringLiteral("Caracteres: 1000/1000 (LIMITE ATINGIDO)"));
    digitar(d.memoJustificativa, QStringLiteral("b"));
    EXPECT_EQ(d.memoJustificativa->toPlainText().size(), 1000);
    tecla(d.memoJustificativa, Qt::Key_F2);
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

} // namespace
