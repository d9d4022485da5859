/*
 * Builds and drives the backup and restore window. It finds the database the program uses, shows
 * that database's size and the *.fbk files of the backup folder, and runs a backup or a restore on
 * a worker thread, one at a time. Each run takes the same path: validation, then IniciarTrabalho
 * closes the program's connection, connects the worker's Log and finished signals and starts it;
 * on finished, ConcluirTrabalho reads the outcome and EncerrarTrabalho reconnects and enables the
 * controls again. Two TOperacao records hold each tab's widgets, flag and texts, so these helpers
 * serve both tabs. While either flag is set, a second start and the window's closing are refused.
 */
#include "core/administracao/TfrmBackup.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "core/TClassificacaoErro.h"
#include "core/TInfFile.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "core/administracao/EncerramentoPrograma.h"
#include "core/administracao/TBackupThread.h"
#include "core/administracao/TRestoreThread.h"
#include "core/administracao/TTrabalhoServico.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/money/Clock.h"
#include "platform/money/FailureLog.h"
#include "platform/money/Format.h"
#include "platform/money/TDateTime.h"
#include "platform/paths/DataRoot.h"
#include "platform/ui/Aparencia.h"

namespace {

// Section of backup.ini under which every option of this window is read and written.
const QString SecaoBackup = QStringLiteral("Backup");

// "[hh:mm:ss" before a text that begins with "]".
QString Carimbar(const QString& ATexto)
{
    // Example: at 14:05:09 the text "] Banco: x" becomes "[14:05:09] Banco: x"; the "]" that
    // closes the stamp comes from ATexto itself.
    return QStringLiteral("[") + FormatDateTime(u"hh:nn:ss", TDateTime::fromDateTime(Clock::now())) + ATexto;
}

QString Mensagem(const std::exception& AErro)
{
    return TClassificacaoErro::Mensagem(AErro);
}

// One backup file as the history shows it: the name without its folder, the last change time and
// the size in bytes.
struct TArquivoBackup
{
    QString Nome;
    QDateTime Gravado;
    qint64 Tamanho = 0;
};

// The "*.fbk" files of a folder, newest first.
std::vector<TArquivoBackup> ArquivosBackup(const QString& APasta)
{
    std::vector<TArquivoBackup> arquivos;
    // Only plain files that match *.fbk and sit directly in APasta; subfolders are not searched,
    // and a missing folder gives an empty list.
    const QFileInfoList lista = QDir(APasta).entryInfoList({QStringLiteral("*.fbk")}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : lista)
        arquivos.push_back({info.fileName(), info.lastModified(), info.size()});
    // Newest first by last change time; stable_sort keeps the directory's order among files that
    // share the same time.
    std::stable_sort(arquivos.begin(), arquivos.end(),
                     [](const TArquivoBackup& a, const TArquivoBackup& b) { return a.Gravado > b.Gravado; });
    return arquivos;
}

} // namespace

TfrmBackup::TfrmBackup(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Sistema de Backup e Restore"));
    resize(820, 640);
    // The backup folder always ends in '/', so a bare file name can be appended to it directly, as
    // the history and the delete button do.
    FPastaBackup = DataRoot::path(QStringLiteral("DB/Backups")) + QLatin1Char('/');
    QDir().mkpath(FPastaBackup);
    // FBanco and FCaminhoBanco must be set before anything else, since the labels, every
    // validation, both operations and the reconnection after a run use them.
    ConfigurarServicos();
    CriarInterface();
    // Proposes a name built from the current time as yyyymmdd_hhnnss. A new backup therefore only
    // meets an existing file when it is made within the same second.
    edtCaminhoBackup->setText(FPastaBackup + QStringLiteral("Backup_") +
                              FormatDateTime(u"yyyymmdd_hhnnss", TDateTime::fromDateTime(Clock::now())) +
                              QStringLiteral(".fbk"));
    pgcPrincipal->setCurrentIndex(0);
    // Runs after CriarInterface because it sets the check boxes that method creates. UltimoCaminho
    // is not read back, so the name proposed above stays in the field.
    CarregarConfiguracoes();
    edtCaminhoBackup->setFocus();
    // Binds the backup tab's progress bar, status label, log, in-progress flag, enabling method
    // and texts into one record. IniciarTrabalho, FalhaAoIniciar, ConcluirTrabalho and
    // EncerrarTrabalho then work on either tab; the pointers are valid only because CriarInterface
    // has already run.
    FOperacaoBackup = {pbBackup,
                       lblStatusBackup,
                       memoLogBackup,
                       &FBackupEmAndamento,
                       &TfrmBackup::HabilitarControlesBackup,
                       QStringLiteral("Executando backup..."),
                       QStringLiteral("Erro ao iniciar backup:\r\n"),
                       QStringLiteral("Erro ao executar backup:\r\n"),
                       QStringLiteral("[ERRO] Backup falhou: "),
                       QStringLiteral("Backup falhou!"),
                       QStringLiteral("Backup concluído com sucesso!")};
    // The same record for the restore tab, with its own widgets, flag and texts.
    FOperacaoRestore = {pbRestore,
                        lblStatusRestore,
                        memoLogRestore,
                        &FRestoreEmAndamento,
                        &TfrmBackup::HabilitarControlesRestore,
                        QStringLiteral("Executando restore..."),
                        QStringLiteral("Erro ao iniciar restore:\r\n"),
                        QStringLiteral("Erro ao executar restore:\r\n"),
                        QStringLiteral("[ERRO] Restore falhou: "),
                        QStringLiteral("Restore falhou!"),
                        QStringLiteral("Restore concluído com sucesso!")};
}

TfrmBackup::~TfrmBackup()
{
    // Saves the options on every close, even when nothing was run.
    SalvarConfiguracoes();
    // Never reached while a worker runs (the window refuses to close); a worker still running
    // here is waited for, so that nothing it uses goes away under it.
    for (QThread* t : {static_cast<QThread*>(FBackupThread.data()), static_cast<QThread*>(FRestoreThread.data())})
        if (t)
            t->wait();
}

void TfrmBackup::AposConfigurar()
{
    // Switches to the process form type only when it is not already set, so a window already
    // configured as tfProcesso is left as it is.
    if (TipoFormulario() != TTipoFormulario::tfProcesso)
        Inicializar(TTipoFormulario::tfProcesso, objectName());
}

void TfrmBackup::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // Only on the first show: the size query and the folder scan run once, and later refreshes
    // come from Atualizar Informações or the end of a run.
    if (!FInformacoesCarregadas) {
        FInformacoesCarregadas = true;
        AtualizarInformacoes();
        CarregarHistorico();
    }
}

void TfrmBackup::ConfigurarServicos()
{
    // The database the program's connection uses, with its server and password (SenhaBanco).
    if (dmConexao && !dmConexao->DBConexao.params().database.isEmpty()) {
        // Takes the parameters of the connection in use, so that backups, restores and the
        // reconnection after a run all address the same database with the same credentials.
        FBanco = dmConexao->DBConexao.params();
    } else {
        // With no connection, or one that has no database name, the parameters are built from
        // config.ini.
        const TInfFile config(DataRoot::path(QStringLiteral("config.ini")));
        // As the program connects: the settings' user and password.
        FBanco = TdmConexao::ParametrosConexao(config.CarregarConfigBancoDados(), config.LerSenhaBancoDados());
    }
    // The text shown as "Banco:" and written into the backup log.
    FCaminhoBanco = FBanco.connectionString();
}

// ---- Widgets ----

void TfrmBackup::CriarInterface()
{
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Sistema de Backup e Restore"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    titulo->setFont(FonteSegoeUI(14, true));
    auto* subtitulo = new QLabel(QStringLiteral("Gerenciamento Profissional de Backups - Firebird"), this);
    subtitulo->setObjectName(QStringLiteral("lblSubtitulo"));
    layout->addWidget(titulo);
    layout->addWidget(subtitulo);

    auto* informacoes = new QGroupBox(QStringLiteral("Informações do Banco"), this);
    auto* grade = new QFormLayout(informacoes);
    // The information labels can be selected with the mouse, so the database path can be copied.
    const auto rotulo = [this](const QString& ANome) {
        auto* r = new QLabel(this);
        r->setObjectName(ANome);
        r->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return r;
    };
    lblBanco = rotulo(QStringLiteral("lblBanco"));
    lblTamanho = rotulo(QStringLiteral("lblTamanho"));
    lblUltimoBackup = rotulo(QStringLiteral("lblUltimoBackup"));
    grade->addRow(QStringLiteral("Banco:"), lblBanco);
    grade->addRow(QStringLiteral("Tamanho:"), lblTamanho);
    grade->addRow(QStringLiteral("Último backup:"), lblUltimoBackup);
    auto* botoesInfo = new QHBoxLayout;
    auto* btnAtualizarInfo = new QPushButton(QStringLiteral("Atualizar Informações"), this);
    btnAtualizarInfo->setObjectName(QStringLiteral("btnAtualizarInfo"));
    auto* btnAbrirPasta = new QPushButton(QStringLiteral("Abrir Pasta de Backups"), this);
    btnAbrirPasta->setObjectName(QStringLiteral("btnAbrirPasta"));
    botoesInfo->addWidget(btnAtualizarInfo);
    botoesInfo->addWidget(btnAbrirPasta);
    botoesInfo->addStretch();
    grade->addRow(botoesInfo);
    layout->addWidget(informacoes);
    connect(btnAtualizarInfo, &QPushButton::clicked, this, &TfrmBackup::btnAtualizarInfoClick);
    connect(btnAbrirPasta, &QPushButton::clicked, this, &TfrmBackup::btnAbrirPastaClick);

    pgcPrincipal = new QTabWidget(this);
    pgcPrincipal->setObjectName(QStringLiteral("pgcPrincipal"));
    pgcPrincipal->addTab(CriarAbaBackup(), QStringLiteral("  BACKUP  "));
    pgcPrincipal->addTab(CriarAbaRestore(), QStringLiteral("  RESTORE  "));
    layout->addWidget(pgcPrincipal, 1);
    // Runs last, so that the buttons of both tabs already exist; clearing auto-default stops Enter
    // in a path field from pressing one of them.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
}

QWidget* TfrmBackup::CriarAbaBackup()
{
    auto* aba = new QWidget(this);
    aba->setObjectName(QStringLiteral("tabBackup"));
    auto* layout = new QVBoxLayout(aba);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Salvar backup em:"), aba));
    edtCaminhoBackup = new QLineEdit(aba);
    edtCaminhoBackup->setObjectName(QStringLiteral("edtCaminhoBackup"));
    btnProcurarBackup = new QPushButton(QStringLiteral("..."), aba);
    btnProcurarBackup->setObjectName(QStringLiteral("btnProcurarBackup"));
    linha->addWidget(edtCaminhoBackup, 1);
    linha->addWidget(btnProcurarBackup);
    layout->addLayout(linha);

    const auto caixa = [aba](const QString& ANome, const QString& ATexto) {
        auto* c = new QCheckBox(ATexto, aba);
        c->setObjectName(ANome);
        return c;
    };
    chkCompactar = caixa(QStringLiteral("chkCompactar"), QStringLiteral("Compactar (Convert)"));
    // Compactar starts ticked; CarregarConfiguracoes may then change it from backup.ini.
    chkCompactar->setChecked(true);
    chkVerificar = caixa(QStringLiteral("chkVerificar"), QStringLiteral("Verificar Integridade"));
    chkMetadata = caixa(QStringLiteral("chkMetadata"), QStringLiteral("Apenas Metadados"));
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(chkCompactar);
    opcoes->addWidget(chkVerificar);
    opcoes->addWidget(chkMetadata);
    opcoes->addStretch();
    layout->addLayout(opcoes);

    auto* avancadas = new QGroupBox(QStringLiteral("  Opções Avançadas  "), aba);
    auto* layoutAvancadas = new QVBoxLayout(avancadas);
    layoutAvancadas->addWidget(new QLabel(QStringLiteral("Opções para situações específicas:"), avancadas));
    chkIgnoreLimbo = caixa(QStringLiteral("chkIgnoreLimbo"), QStringLiteral("Ignorar Transações em Limbo"));
    chkIgnoreChecksums = caixa(QStringLiteral("chkIgnoreChecksums"), QStringLiteral("Ignorar Checksums"));
    // The box stays disabled for good. It can still be ticked from backup.ini, and then
    // btnExecutarBackupClick only logs a notice; it never reaches the request.
    chkIgnoreChecksums->setEnabled(false);
    chkIgnoreChecksums->setToolTip(QStringLiteral("Opção não disponível"));
    layoutAvancadas->addWidget(chkIgnoreLimbo);
    layoutAvancadas->addWidget(chkIgnoreChecksums);
    layout->addWidget(avancadas);

    auto* execucao = new QHBoxLayout;
    btnExecutarBackup = new QPushButton(QStringLiteral("Executar Backup"), aba);
    btnExecutarBackup->setObjectName(QStringLiteral("btnExecutarBackup"));
    pbBackup = new QProgressBar(aba);
    pbBackup->setObjectName(QStringLiteral("pbBackup"));
    // The range is 0..100 here. IniciarTrabalho switches it to 0..0 during a run, which Qt shows
    // as a busy indicator.
    pbBackup->setValue(0);
    execucao->addWidget(btnExecutarBackup);
    execucao->addWidget(pbBackup, 1);
    layout->addLayout(execucao);
    lblStatusBackup = new QLabel(aba);
    lblStatusBackup->setObjectName(QStringLiteral("lblStatusBackup"));
    layout->addWidget(lblStatusBackup);
    memoLogBackup = new QPlainTextEdit(aba);
    memoLogBackup->setObjectName(QStringLiteral("memoLogBackup"));
    memoLogBackup->setReadOnly(true);
    layout->addWidget(memoLogBackup, 1);
    auto* btnLimparLogBackup = new QPushButton(QStringLiteral("Limpar Log"), aba);
    btnLimparLogBackup->setObjectName(QStringLiteral("btnLimparLogBackup"));
    layout->addWidget(btnLimparLogBackup, 0, Qt::AlignRight);

    connect(btnProcurarBackup, &QPushButton::clicked, this, &TfrmBackup::btnProcurarBackupClick);
    connect(btnExecutarBackup, &QPushButton::clicked, this, &TfrmBackup::btnExecutarBackupClick);
    connect(btnLimparLogBackup, &QPushButton::clicked, this, &TfrmBackup::btnLimparLogBackupClick);
    return aba;
}

QWidget* TfrmBackup::CriarAbaRestore()
{
    auto* aba = new QWidget(this);
    aba->setObjectName(QStringLiteral("tabRestore"));
    auto* layout = new QVBoxLayout(aba);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel(QStringLiteral("Arquivo de backup:"), aba));
    edtArquivoRestore = new QLineEdit(aba);
    edtArquivoRestore->setObjectName(QStringLiteral("edtArquivoRestore"));
    btnProcurarRestore = new QPushButton(QStringLiteral("..."), aba);
    btnProcurarRestore->setObjectName(QStringLiteral("btnProcurarRestore"));
    linha->addWidget(edtArquivoRestore, 1);
    linha->addWidget(btnProcurarRestore);
    layout->addLayout(linha);
    chkSubstituir =
        new QCheckBox(QStringLiteral("Substituir banco existente (ATENÇÃO: Dados atuais serão perdidos!)"), aba);
    chkSubstituir->setObjectName(QStringLiteral("chkSubstituir"));
    layout->addWidget(chkSubstituir);

    auto* historico = new QGroupBox(QStringLiteral("Histórico de Backups"), aba);
    auto* layoutHistorico = new QVBoxLayout(historico);
    lstHistorico = new QListWidget(historico);
    lstHistorico->setObjectName(QStringLiteral("lstHistorico"));
    layoutHistorico->addWidget(lstHistorico);
    auto* btnExcluirBackup = new QPushButton(QStringLiteral("Excluir Backup"), historico);
    btnExcluirBackup->setObjectName(QStringLiteral("btnExcluirBackup"));
    layoutHistorico->addWidget(btnExcluirBackup, 0, Qt::AlignRight);
    layout->addWidget(historico, 1);

    auto* execucao = new QHBoxLayout;
    btnExecutarRestore = new QPushButton(QStringLiteral("Executar Restore"), aba);
    btnExecutarRestore->setObjectName(QStringLiteral("btnExecutarRestore"));
    pbRestore = new QProgressBar(aba);
    pbRestore->setObjectName(QStringLiteral("pbRestore"));
    pbRestore->setValue(0);
    execucao->addWidget(btnExecutarRestore);
    execucao->addWidget(pbRestore, 1);
    layout->addLayout(execucao);
    lblStatusRestore = new QLabel(aba);
    lblStatusRestore->setObjectName(QStringLiteral("lblStatusRestore"));
    layout->addWidget(lblStatusRestore);
    memoLogRestore = new QPlainTextEdit(aba);
    memoLogRestore->setObjectName(QStringLiteral("memoLogRestore"));
    memoLogRestore->setReadOnly(true);
    layout->addWidget(memoLogRestore, 1);
    auto* btnLimparLogRestore = new QPushButton(QStringLiteral("Limpar Log"), aba);
    btnLimparLogRestore->setObjectName(QStringLiteral("btnLimparLogRestore"));
    layout->addWidget(btnLimparLogRestore, 0, Qt::AlignRight);

    connect(btnProcurarRestore, &QPushButton::clicked, this, &TfrmBackup::btnProcurarRestoreClick);
    connect(btnExecutarRestore, &QPushButton::clicked, this, &TfrmBackup::btnExecutarRestoreClick);
    connect(btnLimparLogRestore, &QPushButton::clicked, this, &TfrmBackup::btnLimparLogRestoreClick);
    connect(btnExcluirBackup, &QPushButton::clicked, this, &TfrmBackup::btnExcluirBackupClick);
    // A click and an activation (Enter or double-click) both copy the selected backup's full path
    // into the restore field.
    connect(lstHistorico, &QListWidget::itemClicked, this, &TfrmBackup::lstHistoricoClick);
    connect(lstHistorico, &QListWidget::itemActivated, this, &TfrmBackup::lstHistoricoClick);
    return aba;
}

void TfrmBackup::HabilitarControlesBackup(bool AHabilitar)
{
    // Disables, while a backup runs, every control that would change the request; Limpar Log and
    // the restore tab stay usable.
    for (QWidget* w : std::initializer_list<QWidget*>{edtCaminhoBackup, btnProcurarBackup, chkCompactar, chkVerificar,
                                                      chkMetadata, chkIgnoreLimbo, btnExecutarBackup})
        w->setEnabled(AHabilitar);
}

void TfrmBackup::HabilitarControlesRestore(bool AHabilitar)
{
    // The restore tab's inputs; the history list and Excluir Backup stay enabled during a restore.
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtArquivoRestore, btnProcurarRestore, chkSubstituir, btnExecutarRestore})
        w->setEnabled(AHabilitar);
}

void TfrmBackup::RegistrarLogBackup(const QString& ALinha)
{
    memoLogBackup->appendPlainText(ALinha);
    // Scrolls to the end so that the newest line stays in view.
    memoLogBackup->verticalScrollBar()->setValue(memoLogBackup->verticalScrollBar()->maximum());
}

void TfrmBackup::RegistrarLogRestore(const QString& ALinha)
{
    memoLogRestore->appendPlainText(ALinha);
    memoLogRestore->verticalScrollBar()->setValue(memoLogRestore->verticalScrollBar()->maximum());
}

void TfrmBackup::btnLimparLogBackupClick()
{
    memoLogBackup->clear();
}

void TfrmBackup::btnLimparLogRestoreClick()
{
    memoLogRestore->clear();
}

// ---- Information, history and settings ----

QString TfrmBackup::FormatarTamanho(qint64 ABytes)
{
    // Binary units: the thresholds are 1024, 1024² and 1024³ bytes.
    constexpr qint64 Kib = 1024;
    constexpr qint64 Mib = Kib * 1024;
    constexpr qint64 Gib = Mib * 1024;
    // Example: 1536 bytes is neither ≥ Gib nor ≥ Mib nor < Kib, so it reaches the last return as
    // 1536/1024 = 1.5, shown with two decimals in KB. 1023 gives "1023 bytes", and 0, which
    // ObterTamanhoBanco returns with no connection, gives "0 bytes".
    if (ABytes >= Gib)
        return FormatFloat(u"0.00", static_cast<double>(ABytes) / Gib) + QStringLiteral(" GB");
    if (ABytes >= Mib)
        return FormatFloat(u"0.00", static_cast<double>(ABytes) / Mib) + QStringLiteral(" MB");
    if (ABytes < Kib)
        return QString::number(ABytes) + QStringLiteral(" bytes");
    return FormatFloat(u"0.00", static_cast<double>(ABytes) / Kib) + QStringLiteral(" KB");
}

QString TfrmBackup::CaminhoRestore(const QString& ACaminho)
{
    // The last separator of either kind, so both slash styles work; -1 when the path has none.
    const qsizetype separador = std::max(ACaminho.lastIndexOf(u'/'), ACaminho.lastIndexOf(u'\\'));
    const qsizetype ponto = ACaminho.lastIndexOf(u'.');
    // No extension when there is no dot, or the dot sits in a folder name or starts the file name.
    // Example: C:/db/loja.fdb gives C:/db/loja_restore.fdb; /db/.x gives /db/.x_restore; /a.b/loja
    // gives /a.b/loja_restore.
    if (ponto <= separador + 1)
        return ACaminho + QStringLiteral("_restore");
    return ACaminho.left(ponto) + QStringLiteral("_restore") + ACaminho.mid(ponto);
}

QString TfrmBackup::MensagemSoMetadados(const QString& AArquivo)
{
    return QStringLiteral("Backup realizado apenas com os metadados (a estrutura do banco).\r\nArquivo: ") + AArquivo +
           QStringLiteral("\r\nEste backup NÃO contém nenhum dado da loja e não serve para recuperar os dados. "
                          "Para guardá-los, faça um backup sem \"Apenas Metadados\".");
}

QString TfrmBackup::MensagemRestauracaoAnterior(const QString& ABanco)
{
    return QStringLiteral("Já existe um banco restaurado antes ao lado do banco em uso:\r\n") + ABanco +
           QStringLiteral("\r\nDeseja substituí-lo pelo banco deste backup?");
}

bool TfrmBackup::RestauracaoAoLadoExiste(const ConnectionParams& ADestino)
{
    // Embedded: the file is checked directly on this computer.
    if (ADestino.isEmbedded())
        return QFileInfo::exists(ADestino.database);
    // A file on the server is seen only by the server: one that opens is there.
    try {
        Connection conexao;
        // Any failure to open counts as absent, a wrong password or an unreachable server
        // included.
        conexao.open(ADestino);
        conexao.close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

qint64 TfrmBackup::ObterTamanhoBanco() const
{
    // Zero without a live connection. A backup or restore closes the connection, so the size is
    // only read again after ReconectarBanco.
    if (!dmConexao || !dmConexao->EstaConectado())
        return 0;
    // Pages times page size from Firebird's monitoring table: the size the server reports, not a
    // file size read on this computer. A query that raises reaches AtualizarInformacoes' handler.
    Query q(dmConexao->DBConexao, QStringLiteral("SELECT MON$PAGES * MON$PAGE_SIZE AS TAMANHO FROM MON$DATABASE"));
    q.open();
    return q.field(QStringLiteral("TAMANHO")).value().toLongLong();
}

QString TfrmBackup::ObterDataUltimoBackup() const
{
    // The front entry is the newest, since ArquivosBackup sorts by last change time, descending.
    const std::vector<TArquivoBackup> arquivos = ArquivosBackup(FPastaBackup);
    if (arquivos.empty())
        return QStringLiteral("Nenhum backup encontrado");
    return FormatDateTime(u"dd/mm/yyyy hh:nn:ss", TDateTime::fromDateTime(arquivos.front().Gravado));
}

void TfrmBackup::AtualizarInformacoes()
{
    // One failure stops the remaining labels. For example, a size query that raises leaves "Último
    // backup" as it was; the error goes to the backup log, not to a message box.
    try {
        lblBanco->setText(FCaminhoBanco);
        lblTamanho->setText(FormatarTamanho(ObterTamanhoBanco()));
        lblUltimoBackup->setText(ObterDataUltimoBackup());
    } catch (const std::exception& e) {
        RegistrarLogBackup(QStringLiteral("[ERRO] Falha ao atualizar informações: ") + Mensagem(e));
    }
}

void TfrmBackup::CarregarHistorico()
{
    // Rebuilt from the folder on each call, so new and deleted files show up, newest first.
    lstHistorico->clear();
    for (const TArquivoBackup& arquivo : ArquivosBackup(FPastaBackup)) {
        auto* item = new QListWidgetItem(FormatDateTime(u"dd/mm/yyyy hh:nn", TDateTime::fromDateTime(arquivo.Gravado)) +
                                             QStringLiteral(" - ") + arquivo.Nome + QStringLiteral(" (") +
                                             FormatarTamanho(arquivo.Tamanho) + QStringLiteral(")"),
                                         lstHistorico);
        // The file's own name, whatever the line shows ("Backup (2).fbk" included).
        item->setData(Qt::UserRole, arquivo.Nome);
    }
}

QString TfrmBackup::ArquivoSelecionadoHistorico() const
{
    const QListWidgetItem* item = lstHistorico->currentItem();
    // Empty when nothing is selected; the current item alone is not enough, because it can stay
    // after the selection has been cleared.
    return item && item->isSelected() ? item->data(Qt::UserRole).toString() : QString();
}

void TfrmBackup::lstHistoricoClick()
{
    const QString nome = ArquivoSelecionadoHistorico();
    // FPastaBackup ends in '/', so this gives the full path of the file.
    if (!nome.isEmpty())
        edtArquivoRestore->setText(FPastaBackup + nome);
}

void TfrmBackup::btnExcluirBackupClick()
{
    // Deleting a backup destroys it: the right to delete on this window, as it stands when the
    // file is deleted (asked again after the question).
    const auto semDireito = [this] {
        if (PodeExcluir())
            return false;
        ExibirMensagem(QStringLiteral("Você não tem permissão para excluir registros."), QStringLiteral("ERRO"));
        return true;
    };
    if (semDireito())
        return;
    const QString nome = ArquivoSelecionadoHistorico();
    if (nome.isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Selecione um backup para excluir!"));
        return;
    }
    if (!TSistemaMensagens::Confirmar(QStringLiteral("Deseja realmente excluir este backup?\r\n") + nome,
                                      QStringLiteral("Confirmação")))
        return;
    if (semDireito())
        return;
    QFile arquivo(FPastaBackup + nome);
    // The file may have gone since the list was loaded; in that case the list is left as it is.
    if (!arquivo.exists()) {
        TSistemaMensagens::Erro(QStringLiteral("Arquivo não encontrado!"));
        return;
    }
    if (!arquivo.remove()) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao excluir backup:\r\n") + arquivo.errorString());
        return;
    }
    TSistemaMensagens::Sucesso(QStringLiteral("Backup excluído com sucesso!"));
    // Both the list and "Último backup" are reloaded, since the deleted file may have been the
    // newest one.
    CarregarHistorico();
    AtualizarInformacoes();
}

void TfrmBackup::btnAbrirPastaClick()
{
    if (!QDir(FPastaBackup).exists()) {
        TSistemaMensagens::Avisar(QStringLiteral("Pasta de backups não encontrada!"));
        return;
    }
    // Opens the folder with the desktop's handler for local files.
    QDesktopServices::openUrl(QUrl::fromLocalFile(FPastaBackup));
}

void TfrmBackup::btnAtualizarInfoClick()
{
    AtualizarInformacoes();
    CarregarHistorico();
    TSistemaMensagens::Informar(QStringLiteral("Informações atualizadas com sucesso!"));
}

void TfrmBackup::btnProcurarBackupClick()
{
    QFileDialog dialogo(this, QStringLiteral("Salvar backup"), FPastaBackup, QStringLiteral("Backup Firebird (*.fbk)"));
    dialogo.setObjectName(QStringLiteral("SaveDialog"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QStringLiteral("fbk"));
    // Cancelling, or a dialog with no file, leaves the field unchanged.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    QString arquivo = dialogo.selectedFiles().constFirst();
    // A name with no extension gets .fbk; one with another extension, e.g. copia.bak, is kept as
    // typed.
    if (QFileInfo(arquivo).suffix().isEmpty())
        arquivo += QStringLiteral(".fbk");
    edtCaminhoBackup->setText(arquivo);
}

void TfrmBackup::btnProcurarRestoreClick()
{
    QFileDialog dialogo(this, QStringLiteral("Abrir backup"), FPastaBackup, QStringLiteral("Backup Firebird (*.fbk)"));
    dialogo.setObjectName(QStringLiteral("OpenDialog"));
    dialogo.setFileMode(QFileDialog::ExistingFile);
    if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
        edtArquivoRestore->setText(dialogo.selectedFiles().constFirst());
}

void TfrmBackup::CarregarConfiguracoes()
{
    try {
        const IniFile ini(DataRoot::path(QStringLiteral("backup.ini")));
        // The defaults match the designed state (Compactar on, the others off) when the file or a
        // key is missing.
        chkCompactar->setChecked(ini.readBool(SecaoBackup, QStringLiteral("Compactar"), true));
        chkVerificar->setChecked(ini.readBool(SecaoBackup, QStringLiteral("Verificar"), false));
        // "Apenas Metadados" is a choice of one backup: never read back (an earlier version kept it).
        chkMetadata->setChecked(false);
        chkIgnoreLimbo->setChecked(ini.readBool(SecaoBackup, QStringLiteral("IgnoreLimbo"), false));
        // Read although the box is disabled, so a stored true shows ticked and produces the notice
        // in the backup log.
        chkIgnoreChecksums->setChecked(ini.readBool(SecaoBackup, QStringLiteral("IgnoreChecksums"), false));
    } catch (...) {
        // The options stay as designed.
        FailureLog::reportCurrent(QStringLiteral("Backup: leitura de backup.ini"));
    }
}

void TfrmBackup::SalvarConfiguracoes()
{
    try {
        IniFile ini(DataRoot::path(QStringLiteral("backup.ini")));
        // Written but never read back by CarregarConfiguracoes; each opening proposes a fresh name
        // instead.
        ini.writeString(SecaoBackup, QStringLiteral("UltimoCaminho"), edtCaminhoBackup->text());
        ini.writeBool(SecaoBackup, QStringLiteral("Compactar"), chkCompactar->isChecked());
        ini.writeBool(SecaoBackup, QStringLiteral("Verificar"), chkVerificar->isChecked());
        ini.writeBool(SecaoBackup, QStringLiteral("IgnoreLimbo"), chkIgnoreLimbo->isChecked());
        ini.writeBool(SecaoBackup, QStringLiteral("IgnoreChecksums"), chkIgnoreChecksums->isChecked());
    } catch (...) {
        // Settings that cannot be written are not worth a message; the log keeps why.
        FailureLog::reportCurrent(QStringLiteral("Backup: gravação de backup.ini"));
    }
}

// ---- Running an operation ----

bool TfrmBackup::OperacaoEmAndamento() const
{
    // Warns about whichever operation runs, backup checked first, and returns true if either runs;
    // every caller stops on true.
    if (FBackupEmAndamento)
        TSistemaMensagens::Avisar(QStringLiteral("Já existe um backup em andamento!"));
    else if (FRestoreEmAndamento)
        TSistemaMensagens::Avisar(QStringLiteral("Já existe um restore em andamento!"));
    return FBackupEmAndamento || FRestoreEmAndamento;
}

bool TfrmBackup::FormCloseQuery()
{
    // Refuses to close while a worker runs, with the same warning.
    return !OperacaoEmAndamento();
}

void TfrmBackup::done(int AResultado)
{
    // Ignored while either flag is set, so no call to done ends the window under a running thread.
    if (FBackupEmAndamento || FRestoreEmAndamento)
        return;
    TfrmUniversal::done(AResultado);
}

void TfrmBackup::FecharConexao()
{
    // Closed for the whole run; ReconectarBanco reopens it afterwards with FBanco.
    if (dmConexao && dmConexao->EstaConectado())
        dmConexao->DBConexao.close();
}

void TfrmBackup::ReconectarBanco(QPlainTextEdit* ALog)
{
    // Does nothing when already connected. A start that failed before FecharConexao, such as the
    // thread's constructor raising, therefore costs nothing here.
    if (!dmConexao || dmConexao->EstaConectado())
        return;
    try {
        dmConexao->DBConexao.open(FBanco);
    } catch (const std::exception& e) {
        ALog->appendPlainText(QStringLiteral("[ERRO] ") + Mensagem(e));
        TSistemaMensagens::Erro(QStringLiteral("Erro ao reconectar banco de dados:\r\n") + Mensagem(e));
    }
}

bool TfrmBackup::ValidarBackup()
{
    if (edtCaminhoBackup->text().trimmed().isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Informe o caminho para salvar o backup!"));
        edtCaminhoBackup->setFocus();
        return false;
    }
    // TBackupThread decides which destinations it refuses for this database; a non-empty text is
    // the reason, shown as an error.
    if (const QString recusa = TBackupThread::DestinoRecusado(FBanco, edtCaminhoBackup->text()); !recusa.isEmpty()) {
        TSistemaMensagens::Erro(recusa);
        edtCaminhoBackup->setFocus();
        return false;
    }
    // An existing file needs the user's yes; the answer becomes the result.
    if (QFileInfo::exists(edtCaminhoBackup->text()))
        return TSistemaMensagens::Confirmar(QStringLiteral("O arquivo já existe. Deseja substituí-lo?"),
                                            QStringLiteral("Confirmação"));
    return true;
}

bool TfrmBackup::ValidarRestore()
{
    if (edtArquivoRestore->text().trimmed().isEmpty()) {
        TSistemaMensagens::Avisar(QStringLiteral("Selecione um arquivo de backup!"));
        edtArquivoRestore->setFocus();
        return false;
    }
    // The path must exist on this computer, since the restore reads the file from here even when
    // the database is on a server.
    if (!QFileInfo::exists(edtArquivoRestore->text())) {
        TSistemaMensagens::Erro(QStringLiteral("Arquivo de backup não encontrado!"));
        edtArquivoRestore->setFocus();
        return false;
    }
    // Only Substituir asks here; a restore beside the database is confirmed later, and only if an
    // earlier one exists.
    if (chkSubstituir->isChecked())
        return TSistemaMensagens::Confirmar(QStringLiteral("ATENÇÃO!\r\n\r\nO banco de dados atual será SUBSTITUÍDO!\r\n"
                                                           "Todos os dados atuais serão PERDIDOS!\r\n\r\nDeseja "
                                                           "realmente continuar?"),
                                            QStringLiteral("Confirmação"));
    return true;
}

void TfrmBackup::IniciarTrabalho(TOperacao& AOperacao, TTrabalhoServico* ATrabalho, void (TfrmBackup::*AConcluido)())
{
    // Order matters: the busy bar and status first, then the connection is closed, and both
    // signals are connected before start so that no Log line or finished signal is missed.
    AOperacao.Progresso->setRange(0, 0);
    AOperacao.Status->setText(AOperacao.Executando);
    AOperacao.Log->appendPlainText(Carimbar(QStringLiteral("] Desconectando banco de dados...")));
    FecharConexao();
    QPlainTextEdit* log = AOperacao.Log;
    // Emitted from the worker's thread, so with the default connection type the lines arrive
    // queued in the GUI thread. Lines starting with ']' get the stamp here: "] Restore executado
    // com sucesso" becomes "[hh:mm:ss] Restore executado com sucesso".
    connect(ATrabalho, &TTrabalhoServico::Log, this,
            [log](const QString& ALinha) { log->appendPlainText(ALinha.startsWith(u']') ? Carimbar(ALinha) : ALinha); });
    // finished comes after run has returned, so the completion slot reads ErroMensagem of a thread
    // whose work is over.
    connect(ATrabalho, &QThread::finished, this, AConcluido);
    ATrabalho->start();
}

void TfrmBackup::FalhaAoIniciar(TOperacao& AOperacao, const std::exception& AErro)
{
    *AOperacao.EmAndamento = false;
    (this->*AOperacao.Habilitar)(true);
    // Back from busy to an empty bar, since the thread never ran.
    AOperacao.Progresso->setRange(0, 100);
    AOperacao.Progresso->setValue(0);
    AOperacao.Status->clear();
    AOperacao.Log->appendPlainText(QStringLiteral("[ERRO] ") + Mensagem(AErro));
    TSistemaMensagens::Erro(AOperacao.ErroAoIniciar + Mensagem(AErro));
    // Reopens the connection only if FecharConexao had already closed it.
    ReconectarBanco(AOperacao.Log);
}

QString TfrmBackup::ConcluirTrabalho(TOperacao& AOperacao, TTrabalhoServico* ATrabalho)
{
    // No worker object counts as a failure with a fixed text, so the caller always gets a
    // non-empty error in that case.
    const QString erro = ATrabalho ? ATrabalho->ErroMensagem() : QStringLiteral("A operação terminou sem resultado.");
    // The bar is full on failure too: the run is over either way.
    AOperacao.Progresso->setRange(0, 100);
    AOperacao.Progresso->setValue(100);
    if (!erro.isEmpty()) {
        AOperacao.Status->setText(AOperacao.Falhou);
        TSistemaMensagens::Erro(AOperacao.ErroAoExecutar + erro);
        AOperacao.Log->appendPlainText(AOperacao.LogFalhou + erro);
    } else {
        AOperacao.Status->setText(AOperacao.Concluido);
    }
    return erro;
}

void TfrmBackup::EncerrarTrabalho(TOperacao& AOperacao, TTrabalhoServico* ATrabalho,
                                  const std::function<void()>& AReconectado)
{
    // deleteLater, because this runs inside the slot of the worker's own finished signal.
    if (ATrabalho)
        ATrabalho->deleteLater();
    AOperacao.Log->appendPlainText(Carimbar(QStringLiteral("] Reconectando banco de dados...")));
    // Reconnects before AReconectado runs, because the backup's callback reads the size from the
    // database.
    ReconectarBanco(AOperacao.Log);
    if (AReconectado)
        AReconectado();
    *AOperacao.EmAndamento = false;
    (this->*AOperacao.Habilitar)(true);
    // Emitted only after the flag is cleared and the controls are enabled again.
    Q_EMIT OperacaoConcluida();
}

void TfrmBackup::btnExecutarBackupClick()
{
    // OperacaoEmAndamento comes first, so a running restore also blocks a backup, and no
    // validation dialog appears then.
    if (OperacaoEmAndamento() || !ValidarBackup())
        return;
    // A backup needs the program connected when it starts, although IniciarTrabalho then closes
    // that connection.
    if (!dmConexao || !dmConexao->EstaConectado()) {
        TSistemaMensagens::Erro(QStringLiteral("Banco de dados não está conectado!"));
        return;
    }
    try {
        // Remembered for the messages in BackupConcluido.
        FUltimoArquivoBackup = edtCaminhoBackup->text();
        HabilitarControlesBackup(false);
        FBackupEmAndamento = true;
        memoLogBackup->clear();
        RegistrarLogBackup(QStringLiteral("=== INICIANDO PROCESSO DE BACKUP ==="));
        RegistrarLogBackup(Carimbar(QStringLiteral("] Banco: ") + FCaminhoBanco));
        RegistrarLogBackup(Carimbar(QStringLiteral("] Destino: ") + FUltimoArquivoBackup));
        TBackupThread::TPedido pedido;
        pedido.Banco = FBanco;
        pedido.ArquivoDestino = FUltimoArquivoBackup;
        if (chkCompactar->isChecked()) {
            pedido.Opcoes.convert = true;
            RegistrarLogBackup(Carimbar(QStringLiteral("] Opção: Compactação ativada")));
        }
        if (chkVerificar->isChecked()) {
            pedido.Verificar = true;
            RegistrarLogBackup(Carimbar(QStringLiteral("] Opção: Verificação ativada")));
        }
        // Stored so that BackupConcluido can warn that the file holds no data; it is cleared after
        // every run.
        FUltimoBackupSoMetadados = chkMetadata->isChecked();
        if (FUltimoBackupSoMetadados) {
            pedido.Opcoes.metadataOnly = true;
            RegistrarLogBackup(Carimbar(QStringLiteral("] Opção: Apenas metadados")));
        }
        if (chkIgnoreLimbo->isChecked()) {
            pedido.Opcoes.ignoreLimbo = true;
            RegistrarLogBackup(Carimbar(QStringLiteral("] Opção: Ignorar transações em limbo")));
        }
        if (chkIgnoreChecksums->isChecked())
            RegistrarLogBackup(Carimbar(QStringLiteral("] Aviso: Opção \"Ignorar Checksums\" não disponível")));
        // Parented to the window. FBackupThread refers to it until EncerrarTrabalho schedules its
        // deletion.
        FBackupThread = new TBackupThread(std::move(pedido), this);
        IniciarTrabalho(FOperacaoBackup, FBackupThread, &TfrmBackup::BackupConcluido);
    } catch (const std::exception& e) {
        // A failure before or while starting clears the flag, enables the tab again and reconnects
        // if needed.
        FalhaAoIniciar(FOperacaoBackup, e);
    }
}

void TfrmBackup::BackupConcluido()
{
    TBackupThread* trabalho = FBackupThread.data();
    // Read before EncerrarTrabalho schedules the worker's deletion.
    const QStringList errosVerificacao = trabalho ? trabalho->ErrosVerificacao() : QStringList();
    const QString erro = ConcluirTrabalho(FOperacaoBackup, trabalho);
    // The choice held for this backup only: the next one holds the data unless it is ticked again.
    const bool soMetadados = FUltimoBackupSoMetadados;
    FUltimoBackupSoMetadados = false;
    chkMetadata->setChecked(false);
    // On success there are three outcomes: verification errors give an error message, even for a
    // metadata-only backup; otherwise metadata-only gives a warning; otherwise a success message.
    // The closing success line is logged in all three.
    if (erro.isEmpty()) {
        if (soMetadados)
            RegistrarLogBackup(QStringLiteral("[AVISO] Backup apenas de metadados: o arquivo não contém dados."));
        if (errosVerificacao.isEmpty() && soMetadados)
            TSistemaMensagens::Avisar(MensagemSoMetadados(FUltimoArquivoBackup));
        else if (errosVerificacao.isEmpty())
            TSistemaMensagens::Sucesso(QStringLiteral("Backup realizado com sucesso!\r\nArquivo: ") + FUltimoArquivoBackup);
        else
            TSistemaMensagens::Erro(QStringLiteral("Backup realizado, mas a verificação de integridade encontrou erros:\r\n") +
                                    errosVerificacao.join(QStringLiteral("\r\n")));
        RegistrarLogBackup(QStringLiteral("=== BACKUP CONCLUÍDO COM SUCESSO ==="));
    }
    // The size is read from the database, once connected again.
    EncerrarTrabalho(FOperacaoBackup, trabalho, [this, erro] {
        if (erro.isEmpty()) {
            AtualizarInformacoes();
            CarregarHistorico();
        }
    });
}

void TfrmBackup::btnExecutarRestoreClick()
{
    // No permission check unless Substituir is ticked, because a restore beside the database
    // leaves the data in use untouched.
    if (OperacaoEmAndamento())
        return;
    // Replacing the live database destroys its data: the right to delete on this window, asked
    // before the question and read again once it is answered.
    const auto semDireito = [this] {
        if (!chkSubstituir->isChecked() || PodeExcluir())
            return false;
        ExibirMensagem(QStringLiteral("Você não tem permissão para excluir registros."), QStringLiteral("ERRO"));
        return true;
    };
    if (semDireito())
        return;
    if (!ValidarRestore() || semDireito())
        return;
    // A restore beside the database meets the earlier one's file: named, and replaced when the
    // user says so.
    ConnectionParams destinoAoLado = FBanco;
    // The sibling target, e.g. .../loja.fdb becomes .../loja_restore.fdb, on the same server with
    // the same credentials.
    destinoAoLado.database = CaminhoRestore(FBanco.database);
    // Checked only when Substituir is off. A yes turns the request into Replace on that file; a no
    // ends here with nothing started.
    const bool substituirAoLado = !chkSubstituir->isChecked() && RestauracaoAoLadoExiste(destinoAoLado);
    if (substituirAoLado &&
        !TSistemaMensagens::Confirmar(MensagemRestauracaoAnterior(destinoAoLado.connectionString()),
                                      QStringLiteral("Confirmação")))
        return;
    try {
        HabilitarControlesRestore(false);
        FRestoreEmAndamento = true;
        memoLogRestore->clear();
        RegistrarLogRestore(QStringLiteral("=== INICIANDO PROCESSO DE RESTORE ==="));
        RegistrarLogRestore(Carimbar(QStringLiteral("] Backup: ") + edtArquivoRestore->text()));
        TRestoreThread::TPedido pedido;
        pedido.Destino = FBanco;
        pedido.Arquivo = edtArquivoRestore->text();
        // Remembered for RestoreConcluido, which closes the program only after replacing the
        // database in use.
        FUltimoRestoreSubstituiu = chkSubstituir->isChecked();
        if (FUltimoRestoreSubstituiu) {
            RegistrarLogRestore(Carimbar(QStringLiteral("] Opção: Substituir banco existente")));
            pedido.Modo = RestoreMode::Replace;
        } else {
            pedido.Destino = destinoAoLado;
            pedido.Modo = substituirAoLado ? RestoreMode::Replace : RestoreMode::Create;
            // With BancoEmUso false, TRestoreThread hands Replace straight to the service instead
            // of RestaurarSubstituindo.
            pedido.BancoEmUso = false;
            if (substituirAoLado)
                RegistrarLogRestore(Carimbar(QStringLiteral("] Opção: Substituir a restauração anterior")));
            RegistrarLogRestore(Carimbar(QStringLiteral("] Destino: ") + pedido.Destino.connectionString()));
        }
        // The target, for the success message.
        FUltimoBancoRestore = pedido.Destino.connectionString();
        FRestoreThread = new TRestoreThread(std::move(pedido), this);
        IniciarTrabalho(FOperacaoRestore, FRestoreThread, &TfrmBackup::RestoreConcluido);
    } catch (const std::exception& e) {
        FalhaAoIniciar(FOperacaoRestore, e);
    }
}

void TfrmBackup::RestoreConcluido()
{
    TRestoreThread* trabalho = FRestoreThread.data();
    const QString erro = ConcluirTrabalho(FOperacaoRestore, trabalho);
    if (erro.isEmpty()) {
        TSistemaMensagens::Sucesso(QStringLiteral("Restore realizado com sucesso!\r\nBanco: ") + FUltimoBancoRestore);
        RegistrarLogRestore(QStringLiteral("=== RESTORE CONCLUÍDO COM SUCESSO ==="));
    }
    // Reconnects with FBanco; after a Replace of the database in use, this opens the restored
    // file.
    EncerrarTrabalho(FOperacaoRestore, trabalho);
    if (erro.isEmpty() && FUltimoRestoreSubstituiu) {
        // The sessions and the schema version may not match the restored file (an older
        // backup): the next start runs the upgrades and the login again.
        TSistemaMensagens::Informar(QStringLiteral("Execute-o novamente, para carregar as configurações adequadas."),
                                    QStringLiteral("O Sistema será fechado."));
        ForcarFechamentoPrograma();
        // Reached after EncerrarTrabalho has cleared FRestoreEmAndamento; before that, the done
        // override would ignore the call.
        done(QDialog::Accepted);
    }
}
