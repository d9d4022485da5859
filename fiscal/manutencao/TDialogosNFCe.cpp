/*
 * Builds the NFC-e list's three borderless dialogs, each with a drawn title label and centred on
 * the primary screen, and hands two of them to TOperacoesNFCe as callbacks. The cancellation
 * dialog counts the trimmed characters as they are typed and needs at least 15 before it asks for
 * confirmation. The voiding dialog sends its six field texts to TOperacoesNFCe::Inutilizar and
 * closes only when that succeeds. The status dialog queries the document's situation once, on its
 * first show. InstalarDialogosNFCe fills each dialog from the sale or the file path, then runs it
 * modally.
 */
#include "fiscal/manutencao/TDialogosNFCe.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TUtilitarios.h"
#include "fiscal/manutencao/TOperacoesNFCe.h"

namespace {

// Borderless and centred on the screen.
void semBorda(QDialog& ADialogo)
{
    ADialogo.setWindowFlags(ADialogo.windowFlags() | Qt::FramelessWindowHint);
}

void centrar(QDialog& ADialogo)
{
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        // Moves the top-left corner so the dialog's middle lands on the available area's centre.
        // For example, a 400×300 dialog on an area centred at (960,520) goes to (760,370). It uses
        // the dialog's current size, so it runs only once the dialog is shown.
        ADialogo.move(area.center() - QPoint(ADialogo.width() / 2, ADialogo.height() / 2));
    }
}

// The title bar panel of a borderless dialog.
QLabel* barraTitulo(QWidget* APai, const QString& ATitulo)
{
    auto* barra = new QLabel(ATitulo, APai);
    // showEvent finds this label by this object name to retitle it.
    barra->setObjectName(QStringLiteral("pnlTitulo"));
    barra->setStyleSheet(QStringLiteral("background:#1f4e79;color:white;font-weight:bold;padding:6px;"));
    return barra;
}

} // namespace

TFrmNFCeCancelar::TFrmNFCeCancelar(QWidget* AOwner)
    : TDialogoPDV(QStringLiteral("FrmNFCeCancelar"), QStringLiteral("NFC-e | Cancelar"), AOwner)
{
    semBorda(*this);
    Corpo->addWidget(barraTitulo(this, windowTitle()));
    auto* caixa = new QGroupBox(
        QStringLiteral("Motivo do Cancelamento [exigência da Receita Estadual: no minimo 15 caracteres]"), this);
    auto* l = new QVBoxLayout(caixa);
    dbMemoJustificar = new QPlainTextEdit(caixa);
    dbMemoJustificar->setObjectName(QStringLiteral("dbMemoJustificar"));
    dbMemoJustificar->setTabChangesFocus(true);
    l->addWidget(dbMemoJustificar);
    // Starts from an empty text; showEvent and every edit refresh it afterwards.
    painelCaracteres = new QLabel(Contador(QString()), caixa);
    painelCaracteres->setObjectName(QStringLiteral("painelCaracteres"));
    l->addWidget(painelCaracteres);
    Corpo->addWidget(caixa);
    connect(dbMemoJustificar, &QPlainTextEdit::textChanged, this,
            [this] { painelCaracteres->setText(Contador(dbMemoJustificar->toPlainText())); });
}

QString TFrmNFCeCancelar::Contador(const QString& ATexto)
{
    // Leading and trailing spaces do not count, matching the trim Confirmar applies before its
    // 15-character check.
    return QStringLiteral(" caracteres: ") + QString::number(ATexto.trimmed().size());
}

void TFrmNFCeCancelar::showEvent(QShowEvent* AEvento)
{
    // The kind is compared trimmed and upper-cased, so "sat" gives the SAT label. Anything else,
    // including empty, is labelled NFC-e.
    mTipo = (FTipoNF.trimmed().toUpper() == u"SAT" ? QStringLiteral("SAT Número: ") : QStringLiteral("NFC-e Número: ")) +
            TUtilitarios::ZeroEsquerda(FIDNF, 6);
    setWindowTitle(mTipo + QStringLiteral(" | Cancelar "));
    // Retitled here rather than in the constructor because the installer sets FTipoNF and FIDNF
    // after construction, before exec.
    if (auto* barra = findChild<QLabel*>(QStringLiteral("pnlTitulo")))
        barra->setText(windowTitle());
    painelCaracteres->setText(Contador(dbMemoJustificar->toPlainText()));
    TDialogoPDV::showEvent(AEvento);
    // Centred after the base's showEvent, so the size it uses is the shown one.
    centrar(*this);
}

bool TFrmNFCeCancelar::Confirmar()
{
    // Stored trimmed and upper-cased. The installer returns the memo's trimmed text instead, in
    // the case it was typed.
    FJustificativa = dbMemoJustificar->toPlainText().trimmed().toUpper();
    painelCaracteres->setText(Contador(dbMemoJustificar->toPlainText()));
    // For example, 14 characters after trimming shows the warning and returns false without
    // closing, so the user keeps typing.
    if (FJustificativa.size() < 15) {
        TSistemaMensagens::Avisar(QStringLiteral("Escreva uma justificativa válida para o cancelamento da ") + mTipo +
                                      QStringLiteral(".\r\nO minimo é 15 caracteres."),
                                  QStringLiteral("Cancelar Documento Fiscal"));
        return false;
    }
    if (TSistemaMensagens::Perguntar(QStringLiteral("Cancelar Documento Fiscal\r\nTem certeza que deseja CANCELAR?"),
                                     QStringLiteral("Confirmação")))
        return true;
    // Answering No closes as rejected, so PedirJustificativa returns nothing.
    reject();
    return false;
}

TFrmInutilizarNFCe::TFrmInutilizarNFCe(TOperacoesNFCe& AOperacoes, QWidget* AOwner)
    : QDialog(AOwner), FOperacoes(AOperacoes)
{
    setObjectName(QStringLiteral("FrmInutilizarNFCe"));
    setWindowTitle(QStringLiteral("Inutilizar NFC-e"));
    setModal(true);
    semBorda(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(barraTitulo(this, windowTitle()));
    auto* campos = new QFormLayout;
    auto campo = [this, campos](const char* nome, const char* rotulo) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        campos->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    edtAno = campo("edtAno", "Ano:");
    edtAno->setReadOnly(true);
    edtAno->setValidator(new QIntValidator(0, 99, edtAno));
    edtSerie = campo("edtSerie", "Série:");
    edtInicial = campo("edtInicial", "Numeração Inicial:");
    edtFinal = campo("edtFinal", "Numeração Final:");
    edtModelo = campo("edtModelo", "Modelo:");
    edtModelo->setValidator(new QIntValidator(0, 99, edtModelo));
    // NFC-e numbers only (TOperacoesNFCe::Inutilizar): the model is shown, never typed.
    edtModelo->setText(QStringLiteral("65"));
    edtModelo->setReadOnly(true);
    edtJustificativa = campo("edtJustificativa", "Justificativa:");
    layout->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    // With neither button auto-default, Enter in a field presses neither.
    ok->setAutoDefault(false);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    cancelar->setAutoDefault(false);
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, &TFrmInutilizarNFCe::OkClick);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Deferred to the event loop, so it runs after exec shows the dialog and the layout has sized
    // it.
    QTimer::singleShot(0, this, [this] { centrar(*this); });
}

void TFrmInutilizarNFCe::OkClick()
{
    try {
        // The texts go in the order year, model, series, initial, final, justification. A false
        // return leaves the dialog open for another try.
        if (FOperacoes.Inutilizar({edtAno->text(), edtModelo->text(), edtSerie->text(), edtInicial->text(),
                                   edtFinal->text(), edtJustificativa->text()}))
            accept();
    } catch (const std::exception& e) {
        // A raised failure is shown, and the dialog stays open.
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
}

TFrmInformacaoNFCe::TFrmInformacaoNFCe(TOperacoesNFCe& AOperacoes, QWidget* AOwner)
    : TDialogoPDV(QStringLiteral("FrmInformacaoNFCe"), QStringLiteral("Informações Gerais"), AOwner, false),
      FOperacoes(AOperacoes)
{
    semBorda(*this);
    Corpo->addWidget(barraTitulo(this, windowTitle()));
    MemoDados = new QPlainTextEdit(this);
    MemoDados->setObjectName(QStringLiteral("MemoDados"));
    MemoDados->setReadOnly(true);
    MemoDados->setMinimumSize(520, 180);
    Corpo->addWidget(MemoDados);
}

void TFrmInformacaoNFCe::showEvent(QShowEvent* AEvento)
{
    TDialogoPDV::showEvent(AEvento);
    centrar(*this);
    // FConsultado is set before the query, so a failed query is not repeated on a later show.
    // Kinds other than 'STATUSNF' show an empty memo.
    if (FConsultado || FTipo != u"STATUSNF")
        return;
    FConsultado = true;
    try {
        // Each returned line becomes one line of the memo.
        MemoDados->setPlainText(FOperacoes.SituacaoNFCe(FArquivoNFe).join(u'\n'));
    } catch (const std::exception& e) {
        MemoDados->clear();
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
}

void InstalarDialogosNFCe(TOperacoesNFCe& AOperacoes, QWidget* ALista, const QString& ANaturezaFiscal)
{
    // A fresh dialog is built on the stack for each request and parented to the list. The list and
    // nature are captured by value.
    AOperacoes.PedirJustificativa = [ALista, ANaturezaFiscal](const TVendaNFCe& AVenda) -> std::optional<QString> {
        TFrmNFCeCancelar dialogo(ALista);
        dialogo.FIDVenda = QString::number(AVenda.CODIGO);
        dialogo.FIDNF = QString::number(AVenda.NUMERO_NOTAFISCAL);
        dialogo.FTipoNF = ANaturezaFiscal;
        if (dialogo.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialogo.dbMemoJustificar->toPlainText().trimmed();
    };
    // The operations are captured by reference; this callback is stored in that same object.
    AOperacoes.MostrarSituacao = [&AOperacoes, ALista](const QString& AArquivo) {
        TFrmInformacaoNFCe informacao(AOperacoes, ALista);
        informacao.FTipo = QStringLiteral("STATUSNF");
        informacao.FArquivoNFe = AArquivo.trimmed();
        informacao.exec();
    };
}
