/*
 * Checks for a program update and hands over to the external updater. The constructor builds the
 * widgets with the action button disabled; the first show runs VerificarAtualizacao, which
 * downloads the version descriptor into FArquivoVersao, takes the server version and package
 * address from its first two lines and compares them with the running version. The single action
 * button then either checks again or, when FTemAtualizacao is set, runs ExecutarAtualizacao, which
 * asks for confirmation, starts the updater with the package address and forces the program to
 * close. The descriptor file is deleted before each download, on hand-over and when the person
 * leaves.
 */
#include "core/administracao/TFrmAtualiza.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/TClassificacaoErro.h"
#include "core/administracao/Atualizacao.h"
#include "core/administracao/EncerramentoPrograma.h"
#include "platform/money/FailureLog.h"
#include "platform/ui/Aparencia.h"
#include "platform/ui/MessagePresenter.h"

TFrmAtualiza::TFrmAtualiza(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmAtualiza"));
    setWindowTitle(QStringLiteral("Atualizador Automático"));
    // A dialog with only a title bar: no close button, so the window is left through its own
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(460, 200);

    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Baixando..."), this);
    titulo->setObjectName(QStringLiteral("lbBaixando"));
    titulo->setFont(FonteSegoeUI(12, true));
    layout->addWidget(titulo);
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setWordWrap(true);
    layout->addWidget(lbStatus);
    pbDownload = new QProgressBar(this);
    pbDownload->setObjectName(QStringLiteral("pbDownload"));
    layout->addWidget(pbDownload);
    layout->addStretch();
    auto* botoes = new QHBoxLayout;
    btnAtualizacao = new QPushButton(QStringLiteral("Baixar Atualizações"), this);
    btnAtualizacao->setObjectName(QStringLiteral("btnAtualizacao"));
    btnSair = new QPushButton(QStringLiteral("Atualizar Depois"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    // Neither button becomes the default, so Enter in the window neither starts a download nor
    // closes it.
    for (QPushButton* b : {btnAtualizacao, btnSair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(btnAtualizacao, &QPushButton::clicked, this, &TFrmAtualiza::btnAtualizacaoClick);
    connect(btnSair, &QPushButton::clicked, this, &TFrmAtualiza::btnSairClick);

    // FormCreate.
    FArquivoVersao = ArquivoVersaoAtualizacao();
    FTemAtualizacao = false;
    pbDownload->hide();
    // Stays disabled until a check ends; VerificarAtualizacao enables it again on success and on
    // failure.
    btnAtualizacao->setEnabled(false);
    lbStatus->setText(QStringLiteral("Clique em \"Verificar Atualizações\" para começar"));
}

void TFrmAtualiza::AposConfigurar()
{
    // Sets the process-form type only when the configuration did not already choose it.
    if (TipoFormulario() != TTipoFormulario::tfProcesso)
        Inicializar(TTipoFormulario::tfProcesso, objectName());
}

void TFrmAtualiza::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // The flag makes the check run on the first show only; showing the window again keeps the last
    // result.
    if (FVerificouAoMostrar)
        return;
    FVerificouAoMostrar = true;
    // FormShow: a failed check keeps its own message.
    if (VerificarAtualizacao())
        ExibirStatus();
}

void TFrmAtualiza::Mostrar(const QString& AStatus)
{
    lbStatus->setText(AStatus);
    // repaint draws the text at once, before the blocking call that follows it.
    lbStatus->repaint();
}

void TFrmAtualiza::Mensagem(const QString& ATexto)
{
    try {
        MessagePresenter::current().showStandardBox(StandardBox::Information, QString(), ATexto, StandardButtons::Ok);
    } catch (...) {
        // A message that cannot be shown never stops the window.
        FailureLog::reportCurrent(QStringLiteral("Atualizações: mensagem"));
    }
}

void TFrmAtualiza::ExcluirArquivoVersao()
{
    if (QFile::exists(FArquivoVersao))
        QFile::remove(FArquivoVersao);
}

bool TFrmAtualiza::VerificarAtualizacao()
{
    // The shared failure path: error text, the button relabelled to retry and enabled, the busy
    // bar hidden.
    const auto tentarNovamente = [this](const QString& AStatus) {
        lbStatus->setText(AStatus);
        btnAtualizacao->setText(QStringLiteral("Tentar Novamente"));
        btnAtualizacao->setEnabled(true);
        pbDownload->hide();
    };
    try {
        // A range of 0 to 0 turns the bar into a busy indicator while the download blocks.
        pbDownload->setRange(0, 0);
        pbDownload->show();
        btnAtualizacao->setEnabled(false);
        Mostrar(QStringLiteral("Verificando atualizações..."));
        // Any earlier descriptor is deleted before the new download writes to the same path.
        ExcluirArquivoVersao();
        if (!BaixarArquivo(EnderecoAtualizacao(), FArquivoVersao)) {
            tentarNovamente(QStringLiteral("Erro ao verificar atualizações. Verifique sua conexão."));
            return false;
        }
        const QStringList linhas = LerLinhasDescritor(FArquivoVersao);
        // The descriptor needs at least two lines, the version first and the package address
        // second; further lines are ignored.
        if (linhas.size() < 2) {
            tentarNovamente(QStringLiteral("Arquivo de configuração inválido."));
            return false;
        }
        FVersaoServidor = linhas.at(0);
        FURLDownload = linhas.at(1);
        FVersaoAtual = ObterVersaoAtual();
        // When VersaoMaisNova reports the server version as newer, the button turns into install;
        // otherwise it checks again.
        FTemAtualizacao = VersaoMaisNova(FVersaoServidor, FVersaoAtual);
        if (FTemAtualizacao) {
            lbStatus->setText(QStringLiteral("Nova versão disponível: %1 (atual: %2)").arg(FVersaoServidor, FVersaoAtual));
            btnAtualizacao->setText(QStringLiteral("Baixar e Instalar"));
        } else {
            lbStatus->setText(QStringLiteral("Você já possui a versão mais recente: %1").arg(FVersaoAtual));
            btnAtualizacao->setText(QStringLiteral("Verificar Novamente"));
        }
        btnAtualizacao->setEnabled(true);
        pbDownload->hide();
        return true;
    } catch (const std::exception& e) {
        tentarNovamente(QStringLiteral("Erro ao verificar atualizações: ") + TClassificacaoErro::Mensagem(e));
        return false;
    }
}

void TFrmAtualiza::ExibirStatus()
{
    if (FTemAtualizacao) {
        lbStatus->setText(QStringLiteral("Nova versão disponível: %1").arg(FVersaoServidor));
        btnAtualizacao->setText(QStringLiteral("Baixar e Instalar"));
    } else {
        lbStatus->setText(QStringLiteral("Sistema atualizado"));
        btnAtualizacao->setText(QStringLiteral("Verificar Novamente"));
    }
    btnAtualizacao->setEnabled(true);
    pbDownload->hide();
}

void TFrmAtualiza::btnAtualizacaoClick()
{
    // The button's meaning follows the result of the last successful check.
    if (FTemAtualizacao)
        ExecutarAtualizacao();
    else
        VerificarAtualizacao();
}

void TFrmAtualiza::ExecutarAtualizacao()
{
    // Guards direct calls of this public method when no update was found.
    if (!FTemAtualizacao) {
        Mensagem(QStringLiteral("Nenhuma atualização disponível."));
        return;
    }
    bool sim = false;
    try {
        sim = MessagePresenter::current().showStandardBox(
            StandardBox::Confirmation, QString(),
            QStringLiteral("Deseja atualizar para a versão %1?\r\n\r\nVersão atual: %2\r\nNova versão: %3\r\n\r\nO "
                           "sistema será fechado durante a atualização.")
                .arg(FVersaoServidor, FVersaoAtual, FVersaoServidor),
            StandardButtons::YesNo);
    } catch (...) {
        FailureLog::reportCurrent(QStringLiteral("Atualizações: confirmação"));
        sim = false;
    }
    if (!sim)
        return;
    Mostrar(QStringLiteral("Preparando atualização..."));
    // Checked before anything changes, so a missing updater leaves the program running with a
    // message.
    if (!QFileInfo::exists(CaminhoAtualizador())) {
        lbStatus->setText(QStringLiteral("Updater.exe não encontrado!"));
        Mensagem(QStringLiteral("Arquivo Updater.exe não encontrado!\r\nReinstale o sistema ou entre em contato com o "
                                "suporte."));
        return;
    }
    try {
        Mostrar(QStringLiteral("Iniciando atualizador..."));
        // The descriptor is deleted and the program closed only after the updater started without
        // throwing; if it throws, the window stays open with the error shown.
        IniciarAtualizador(FURLDownload);
        Mostrar(QStringLiteral("Fechando sistema para atualização..."));
        ExcluirArquivoVersao();
        ForcarFechamentoPrograma();
        done(QDialog::Accepted);
    } catch (const std::exception& e) {
        const QString texto = QStringLiteral("Erro ao executar atualizador: ") + TClassificacaoErro::Mensagem(e);
        lbStatus->setText(texto);
        Mensagem(texto);
    }
}

void TFrmAtualiza::btnSairClick()
{
    // Leaving also drops the downloaded descriptor.
    ExcluirArquivoVersao();
    close();
}
