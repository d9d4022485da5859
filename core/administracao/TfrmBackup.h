#pragma once

// "Sistema de Backup e Restore": backups of the database this computer uses (config.ini's, the
// one the program's connection opened) into <data root>/DB/Backups/, with their history, and
// restores from such a file into a new "_restore" database or over the live one. Each operation
// runs on a worker thread while the program's connection is closed, one operation at a time;
// the window cannot be closed while one runs. Replacing the live database needs the right to
// delete on this window and ends the program afterwards.

#include <functional>

#include <QPointer>

#include "core/TfrmUniversal.h"
#include "platform/db/ConnectionParams.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TBackupThread;
class TRestoreThread;
class TTrabalhoServico;

class TfrmBackup : public TfrmUniversal
{
    Q_OBJECT

public:
    explicit TfrmBackup(QWidget* AOwner);
    ~TfrmBackup() override;

    // Refused while a worker runs.
    void done(int AResultado) override;

    void btnExecutarBackupClick();
    void btnExecutarRestoreClick();
    void btnProcurarBackupClick();
    void btnProcurarRestoreClick();
    void btnAtualizarInfoClick();
    void btnAbrirPastaClick();
    void btnExcluirBackupClick();
    void btnLimparLogBackupClick();
    void btnLimparLogRestoreClick();
    void lstHistoricoClick();

    void AtualizarInformacoes();
    void CarregarHistorico();
    void CarregarConfiguracoes();
    void SalvarConfiguracoes();
    [[nodiscard]] bool ValidarBackup();
    [[nodiscard]] bool ValidarRestore();

    // "512 bytes", "1,50 KB", "1,00 MB", "1,50 GB".
    [[nodiscard]] static QString FormatarTamanho(qint64 ABytes);
    // The path with "_restore" before its extension (after the last separator).
    [[nodiscard]] static QString CaminhoRestore(const QString& ACaminho);
    // The message of a metadata-only backup that ended well: it holds no data.
    [[nodiscard]] static QString MensagemSoMetadados(const QString& AArquivo);
    // The question asked when an earlier restore beside the database is there.
    [[nodiscard]] static QString MensagemRestauracaoAnterior(const QString& ABanco);
    // Whether the database a restore beside the live one writes is already there.
    [[nodiscard]] static bool RestauracaoAoLadoExiste(const ConnectionParams& ADestino);
    // The database's size (pages × page size) read while connected; 0 otherwise.
    [[nodiscard]] qint64 ObterTamanhoBanco() const;
    // The newest "*.fbk" of the folder as "dd/mm/yyyy hh:nn:ss", or "Nenhum backup encontrado".
    [[nodiscard]] QString ObterDataUltimoBackup() const;

    [[nodiscard]] bool BackupEmAndamento() const { return FBackupEmAndamento; }
    [[nodiscard]] bool RestoreEmAndamento() const { return FRestoreEmAndamento; }
    [[nodiscard]] const QString& CaminhoBanco() const { return FCaminhoBanco; }
    [[nodiscard]] const QString& PastaBackup() const { return FPastaBackup; }

    QTabWidget* pgcPrincipal = nullptr;
    QLabel* lblBanco = nullptr;
    QLabel* lblTamanho = nullptr;
    QLabel* lblUltimoBackup = nullptr;
    QLineEdit* edtCaminhoBackup = nullptr;
    QCheckBox* chkCompactar = nullptr;
    QCheckBox* chkVerificar = nullptr;
    QCheckBox* chkMetadata = nullptr;
    QCheckBox* chkIgnoreLimbo = nullptr;
    QCheckBox* chkIgnoreChecksums = nullptr;
    QPushButton* btnProcurarBackup = nullptr;
    QPushButton* btnExecutarBackup = nullptr;
    QProgressBar* pbBackup = nullptr;
    QLabel* lblStatusBackup = nullptr;
    QPlainTextEdit* memoLogBackup = nullptr;
    QLineEdit* edtArquivoRestore = nullptr;
    QPushButton* btnProcurarRestore = nullptr;
    QCheckBox* chkSubstituir = nullptr;
    QPushButton* btnExecutarRestore = nullptr;
    QProgressBar* pbRestore = nullptr;
    QLabel* lblStatusRestore = nullptr;
    QPlainTextEdit* memoLogRestore = nullptr;
    QListWidget* lstHistorico = nullptr;

Q_SIGNALS:
    // A backup or restore has ended and the window is idle again.
    void OperacaoConcluida();

protected:
    void AposConfigurar() override;
    bool FormCloseQuery() override;
    void showEvent(QShowEvent* AEvento) override;

private:
    // The widgets and texts of one kind of operation, for the steps both kinds share.
    struct TOperacao
    {
        QProgressBar* Progresso = nullptr;
        QLabel* Status = nullptr;
        QPlainTextEdit* Log = nullptr;
        bool* EmAndamento = nullptr;
        void (TfrmBackup::*Habilitar)(bool) = nullptr;
        QString Executando;
        QString ErroAoIniciar;
        QString ErroAoExecutar;
        QString LogFalhou;
        QString Falhou;
        QString Concluido;
    };

    void CriarInterface();
    QWidget* CriarAbaBackup();
    QWidget* CriarAbaRestore();
    void ConfigurarServicos();
    void RegistrarLogBackup(const QString& ALinha);
    void RegistrarLogRestore(const QString& ALinha);
    void BackupConcluido();
    void RestoreConcluido();
    // Marquee, status, the connection closed, then the worker started.
    void IniciarTrabalho(TOperacao& AOperacao, TTrabalhoServico* ATrabalho, void (TfrmBackup::*AConcluido)());
    void FalhaAoIniciar(TOperacao& AOperacao, const std::exception& AErro);
    // The progress full and the failure told; the worker's failure, empty after a success.
    QString ConcluirTrabalho(TOperacao& AOperacao, TTrabalhoServico* ATrabalho);
    // The worker freed, the connection reopened (then AReconectado), the controls back.
    void EncerrarTrabalho(TOperacao& AOperacao, TTrabalhoServico* ATrabalho,
                          const std::function<void()>& AReconectado = {});
    void HabilitarControlesBackup(bool AHabilitar);
    void HabilitarControlesRestore(bool AHabilitar);
    // Shows the running kind's message; true when one runs.
    [[nodiscard]] bool OperacaoEmAndamento() const;
    void FecharConexao();
    // Reopens the program's connection when it is closed; a failure is logged and shown.
    void ReconectarBanco(QPlainTextEdit* ALog);
    [[nodiscard]] QString ArquivoSelecionadoHistorico() const;

    bool FBackupEmAndamento = false;
    bool FRestoreEmAndamento = false;
    bool FInformacoesCarregadas = false;
    // The program's database as its connection opened it, shown as "server/port:path" on a server.
    ConnectionParams FBanco;
    QString FCaminhoBanco;
    QString FPastaBackup;
    QString FUltimoArquivoBackup;
    QString FUltimoBancoRestore;
    bool FUltimoRestoreSubstituiu = false;
    bool FUltimoBackupSoMetadados = false;
    QPointer<TBackupThread> FBackupThread;
    QPointer<TRestoreThread> FRestoreThread;
    TOperacao FOperacaoBackup;
    TOperacao FOperacaoRestore;
};
