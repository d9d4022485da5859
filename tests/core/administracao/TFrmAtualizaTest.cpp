/*
 * Drives the update window against the local descriptor server, with RecordingPresenter recording
 * each message and giving the answer to the question. Opening the window runs a check whose result
 * sets the status, the button's text and whether the descriptor stays on disk. Clicking then asks
 * first, hands the package address to the updater, deletes the descriptor and forces the program
 * to close. The forced close is replaced by a counter, so tests can count it without ending the
 * process.
 */
#include "core/administracao/TFrmAtualiza.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "core/TEstadoMensagensLog.h"
#include "core/administracao/Atualizacao.h"
#include "core/administracao/EncerramentoPrograma.h"
#include "platform/ini/IniFile.h"
#include "platform/paths/DataRoot.h"
#include "tests/support/AtualizacaoTeste.h"
#include "tests/support/LocalListener.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/TempDataRoot.h"

namespace {

// A package address over HTTPS, the only scheme the updater is handed.
const QByteArray Pacote = "https://pacotes.example/zavo-9.0.0.0.tar.gz";

// The window against the local descriptor server; the forced shut-down is counted.
class Atualiza : public ::testing::Test
{
protected:
    // The lambda captures this, so TearDown must clear it before the fixture is destroyed;
    // otherwise a later forced close would reach a dead fixture.
    void SetUp() override { DefinirForcarFechamento([this] { ++FFechamentos; }); }
    void TearDown() override { DefinirForcarFechamento({}); }

    TFrmAtualiza& abrir()
    {
        // Replacing the pointer destroys any window from a previous abrir, as the failure loop
        // relies on. Delete-on-close is off because the unique_ptr owns the window, and a close
        // that also deleted it would leave the pointer dangling.
        FJanela.reset(CriarFormulario<TFrmAtualiza>(nullptr));
        FJanela->setAttribute(Qt::WA_DeleteOnClose, false);
        FJanela->show();
        return *FJanela;
    }
    QString status() const { return FJanela->lbStatus->text(); }
    QString botao() const { return FJanela->btnAtualizacao->text(); }

    TempDataRoot raiz;
    TEstadoMensagensLog estado;
    RecordingPresenter tela;
    AtualizacaoTeste atualizacao;
    int FFechamentos = 0;
    // Declared last, so it is destroyed first, while the data root, the presenter and the server
    // it used still exist.
    std::unique_ptr<TFrmAtualiza> FJanela;
};

TEST_F(Atualiza, VersaoNovaEntregueAoAtualizadorQueRecebeSoOEnderecoHttps)
{
    atualizacao.InstalarAtualizador();
    atualizacao.Descritor("9.0.0.0\r\n" + Pacote + "\r\n");
    TFrmAtualiza& janela = abrir();
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Atualizador Automático"));
    EXPECT_EQ(status(), QStringLiteral("Nova versão disponível: 9.0.0.0"));
    EXPECT_EQ(botao(), QStringLiteral("Baixar e Instalar"));
    EXPECT_TRUE(janela.btnAtualizacao->isEnabled());
    EXPECT_FALSE(janela.pbDownload->isVisible());
    // A successful check keeps the downloaded descriptor on disk until updating or leaving removes
    // it.
    EXPECT_TRUE(QFile::exists(janela.ArquivoVersao()));

    // Checking again gives the check's own text.
    atualizacao.Descritor("9.0.0.0\r\n" + Pacote + "\r\n");
    // A check called directly appends the current version to the status, unlike the one run on
    // opening.
    ASSERT_TRUE(janela.VerificarAtualizacao());
    EXPECT_EQ(status(), QStringLiteral("Nova versão disponível: 9.0.0.0 (atual: %1)").arg(ObterVersaoAtual()));

    tela.answer(true);
    QTest::mouseClick(janela.btnAtualizacao, Qt::LeftButton);
    ASSERT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(tela.messages().constFirst().text,
              QStringLiteral("Deseja atualizar para a versão 9.0.0.0?\r\n\r\nVersão atual: %1\r\nNova versão: "
                             "9.0.0.0\r\n\r\nO sistema será fechado durante a atualização.")
                  .arg(ObterVersaoAtual()));
    // The updater gets three arguments: the literal 1, the package address and AtualizacaoTeste's
    // folder. After the hand-off the descriptor is gone, the close is forced once and the window
    // is hidden.
    EXPECT_EQ(atualizacao.ChamadaDoAtualizador(),
              (QStringList{QStringLiteral("1"), QString::fromLatin1(Pacote), atualizacao.Pasta()}));
    EXPECT_EQ(status(), QStringLiteral("Fechando sistema para atualização..."));
    EXPECT_FALSE(QFile::exists(janela.ArquivoVersao()));
    EXPECT_EQ(FFechamentos, 1);
    EXPECT_FALSE(janela.isVisible());
}

TEST_F(Atualiza, DescritorIgualAoProgramaNaoOfereceNada)
{
    atualizacao.Descritor(ObterVersaoAtual().toUtf8() + "\n" + Pacote + "\n");
    TFrmAtualiza& janela = abrir();
    EXPECT_EQ(status(), QStringLiteral("Sistema atualizado"));
    EXPECT_EQ(botao(), QStringLiteral("Verificar Novamente"));
    EXPECT_FALSE(janela.TemAtualizacao());
    atualizacao.Descritor(ObterVersaoAtual().toUtf8() + "\n" + Pacote + "\n");
    // Checking again from the button gives a fuller text naming the current version, still with no
    // message box.
    QTest::mouseClick(janela.btnAtualizacao, Qt::LeftButton);
    EXPECT_EQ(status(), QStringLiteral("Você já possui a versão mais recente: %1").arg(ObterVersaoAtual()));
    EXPECT_TRUE(tela.messages().isEmpty());
}

TEST_F(Atualiza, FalhasDaVerificacaoFicamVisiveis)
{
    struct Caso
    {
        const char* nome;
        QByteArray corpo;
        int status;
        bool naoConfiavel;
        const char* esperado;
    };
    const Caso casos[] = {
        {"uma linha", "9.0.0.0\n", 200, false, "Arquivo de configuração inválido."},
        {"em branco", "  \r\n ", 200, false, "Erro ao verificar atualizações. Verifique sua conexão."},
        {"404", "9.0.0.0\nhttps://x\n", 404, false, "Erro ao verificar atualizações. Verifique sua conexão."},
        {"não confiável", "9.0.0.0\nhttps://x\n", 200, true, "Erro ao verificar atualizações. Verifique sua conexão."}};
    for (const Caso& c : casos) {
        atualizacao.Servidor.setUntrustedCa(c.naoConfiavel);
        atualizacao.Descritor(c.corpo, c.status);
        abrir();
        EXPECT_EQ(status(), QString::fromUtf8(c.esperado)) << c.nome;
        EXPECT_EQ(botao(), QStringLiteral("Tentar Novamente")) << c.nome;
        EXPECT_TRUE(FJanela->btnAtualizacao->isEnabled()) << c.nome;
        EXPECT_FALSE(FJanela->pbDownload->isVisible()) << c.nome;
        // Only a descriptor that arrived stays until the next check.
        const bool chegou = c.status == 200 && !c.naoConfiavel && !c.corpo.trimmed().isEmpty();
        EXPECT_EQ(QFile::exists(FJanela->ArquivoVersao()), chegou) << c.nome;
    }
    EXPECT_TRUE(tela.messages().isEmpty());
}

TEST_F(Atualiza, EnderecoHttpNuncaEPedido)
{
    LocalListener ouvinte;
    // The address in config.ini replaces the served one; a plain listener there makes the check
    // fail without any connection.
    IniFile(DataRoot::path(QStringLiteral("config.ini")))
        .writeString(QStringLiteral("PARAMETROS"), QStringLiteral("EnderecoAtualizacao"), ouvinte.url(QStringLiteral("/v.txt")));
    abrir();
    EXPECT_EQ(status(), QStringLiteral("Erro ao verificar atualizações. Verifique sua conexão."));
    EXPECT_FALSE(ouvinte.anyoneConnected());
}

TEST_F(Atualiza, PacoteSemHttpsOuSemAtualizadorNaoIniciaNada)
{
    atualizacao.Descritor("9.0.0.0\nhttp://pacotes.example/zavo.tar.gz\n");
    TFrmAtualiza& janela = abrir();
    tela.answer(true);
    // The updater's presence is checked before the package address, so the http address is not
    // reached yet. The second message, after the question, names the missing file.
    janela.btnAtualizacaoClick();
    // No updater yet.
    EXPECT_EQ(status(), QStringLiteral("Updater.exe não encontrado!"));
    ASSERT_EQ(tela.messages().size(), 2);
    EXPECT_EQ(tela.messages().at(1).text,
              QStringLiteral("Arquivo Updater.exe não encontrado!\r\nReinstale o sistema ou entre em contato com o suporte."));

    atualizacao.InstalarAtualizador();
    tela.clear();
    tela.answer(true);
    janela.btnAtualizacaoClick();
    // With the updater installed, the http address is refused: the updater is not called, nothing
    // is closed and the window stays open.
    EXPECT_EQ(status(), QStringLiteral("Erro ao executar atualizador: o endereço do pacote não usa HTTPS"));
    ASSERT_EQ(tela.messages().size(), 2);
    EXPECT_EQ(tela.messages().at(1).text, QStringLiteral("Erro ao executar atualizador: o endereço do pacote não usa HTTPS"));
    EXPECT_FALSE(atualizacao.AtualizadorChamado());
    EXPECT_EQ(FFechamentos, 0);
    EXPECT_TRUE(janela.isVisible());

    // "No" to the question does nothing.
    tela.clear();
    tela.answer(false);
    // Answering no leaves the question as the only message and forces no close.
    janela.btnAtualizacaoClick();
    EXPECT_EQ(tela.messages().size(), 1);
    EXPECT_EQ(FFechamentos, 0);
}

TEST_F(Atualiza, AtualizarDepoisApagaODescritor)
{
    atualizacao.Descritor("9.0.0.0\n" + Pacote + "\n");
    TFrmAtualiza& janela = abrir();
    ASSERT_TRUE(QFile::exists(janela.ArquivoVersao()));
    // Leaving without updating deletes the descriptor and hides the window but does not force the
    // program to close.
    QTest::mouseClick(janela.btnSair, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(janela.ArquivoVersao()));
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(FFechamentos, 0);
}

} // namespace
