/*
 * Builds the code box, the button and the name box, and sends every way a code arrives to the one
 * look-up, Pesquisar. Typing writes the field through the binding. DefinirCodigo and the search
 * dialog set both the box and the field. The binding's Carregar callback shows the record's code.
 * Pesquisar replaces the row found and the name box together and then emits Pesquisado, so a slot
 * that reads Encontrado or Campo sees the latest look-up. The code box's event filter handles F8
 * and the focus-out look-up.
 */
#include "catalogue/pesquisa/TEditCodigoPesquisa.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "core/TSistemaMensagens.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

TEditCodigoPesquisa::TEditCodigoPesquisa(Connection& AConexao, QWidget* AParent)
    : QWidget(AParent), FConexao(AConexao), FLigacao(this, [this] { Carregar(); })
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FCodigo = new QLineEdit(this);
    FCodigo->setObjectName(QStringLiteral("edtCodigo"));
    FCodigo->setPlaceholderText(QStringLiteral("Tecle F8"));
    FCodigo->setToolTip(QStringLiteral("Clique no botão ou  tecle F8 para localizar"));
    FCodigo->setFixedWidth(90);
    FBotao = new QToolButton(this);
    FBotao->setObjectName(QStringLiteral("btnPesquisar"));
    FBotao->setText(QStringLiteral("..."));
    FBotao->setToolTip(FCodigo->toolTip());
    // Neither this button nor the name box below takes the focus. Tab therefore leaves the code
    // box straight for the next field, and clicking either of them does not fire the focus-out
    // look-up.
    FBotao->setFocusPolicy(Qt::NoFocus);
    FNome = new QLineEdit(this);
    FNome->setObjectName(QStringLiteral("edtNome"));
    FNome->setReadOnly(true);
    FNome->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FCodigo);
    layout->addWidget(FBotao);
    layout->addWidget(FNome, 1);
    setFocusProxy(FCodigo);
    DefinirTamanhoMaximo(10);

    FCodigo->installEventFilter(this);
    connect(FBotao, &QToolButton::clicked, this, [this] { AbrirPesquisa(); });
    connect(FCodigo, &QLineEdit::textEdited, this, [this](const QString& ATexto) {
        // textEdited fires only on typing, never on setText, so Carregar showing a record's code
        // does not write it back. A blank or all-space box writes NULL; " 12 " writes "12".
        FLigacao.Gravar(ATexto.trimmed().isEmpty() ? QVariant() : QVariant(ATexto.trimmed()));
    });
}

void TEditCodigoPesquisa::DefinirBusca(const QString& ASql, const QString& ACampoNome)
{
    FSqlBusca = ASql;
    FCampoNome = ACampoNome;
}

void TEditCodigoPesquisa::DefinirTamanhoMaximo(int ATamanho)
{
    // A size of zero or less lifts the limit to 32767, which is QLineEdit's own default.
    FCodigo->setMaxLength(ATamanho > 0 ? ATamanho : 32767);
}

QString TEditCodigoPesquisa::Codigo() const
{
    return FCodigo->text();
}

QString TEditCodigoPesquisa::Nome() const
{
    return FNome->text();
}

void TEditCodigoPesquisa::DefinirCodigo(const QString& ACodigo)
{
    FCodigo->setText(ACodigo);
    // setText raises no textEdited, so the field has to be written here.
    FLigacao.Gravar(ACodigo.trimmed().isEmpty() ? QVariant() : QVariant(ACodigo.trimmed()));
    Pesquisar();
}

void TEditCodigoPesquisa::Carregar()
{
    if (FLigacao.Buffer()) {
        const Field valor = FLigacao.Valor();
        const QString codigo = valor.isNull() ? QString() : valor.asString();
        // Compared first so that an unchanged code is not set again.
        if (FCodigo->text() != codigo)
            FCodigo->setText(codigo);
        const bool editando = FLigacao.Editando();
        // Outside editing the box is read-only and the button disabled; AbrirPesquisa tests the
        // button too.
        FCodigo->setReadOnly(!editando);
        FBotao->setEnabled(editando);
    }
    // The name of a record shown while the edit is hidden is looked up when it shows.
    if (isVisible())
        Pesquisar();
    else
        FPendente = true;
}

void TEditCodigoPesquisa::showEvent(QShowEvent* AEvento)
{
    QWidget::showEvent(AEvento);
    if (FPendente)
        Pesquisar();
}

void TEditCodigoPesquisa::Pesquisar()
{
    FPendente = false;
    // Cleared before anything can fail, so an empty box, a missing statement or an error leaves
    // Encontrado false with the not-found text shown.
    FLinha = TLinhaPesquisa();
    const QString codigo = FCodigo->text().trimmed().left(150).toUpper();
    QString nome = FNaoEncontrado;
    if (!codigo.isEmpty() && !FSqlBusca.isEmpty()) {
        try {
            Query busca(FConexao, FSqlBusca);
            const QStringList parametros = busca.paramNames();
            // Only the first named parameter is bound, so " abc " is passed as "ABC". A statement
            // without parameters runs as written.
            if (!parametros.isEmpty())
                busca.param(parametros.first()).setString(codigo);
            busca.open();
            // Only the first row the statement returns is kept.
            if (!busca.isEmpty()) {
                FLinha = TLinhaPesquisa::DaConsulta(busca);
                nome = FLinha.Campo(FCampoNome).asString();
            }
        } catch (const DbError& e) {
            // A code the key column cannot hold ("12A" for a number) names nothing.
            if (!e.isConversionError())
                TSistemaMensagens::TratarErro(e, QStringLiteral("Pesquisa do código ") + codigo);
        } catch (const std::exception& e) {
            TSistemaMensagens::TratarErro(e, QStringLiteral("Pesquisa do código ") + codigo);
        }
    }
    FNome->setText(nome);
    // Emitted on every path, including not-found and errors.
    Q_EMIT Pesquisado();
}

void TEditCodigoPesquisa::AbrirPesquisa()
{
    // The search opens while the edit and its button are enabled; a bound field only while its
    // record is being edited. A code box made read-only (a supplier chosen by the search only)
    // still searches: F8 and "..." are its only way to take a code.
    if (!isEnabled() || !FBotao->isEnabled() || (FLigacao.Buffer() && !FLigacao.Editando()))
        return;
    try {
        const std::optional<TLinhaPesquisa> escolhida = TFrmPesquisa::Executar(FConexao, FConfigPesquisa, this);
        if (!escolhida)
            return;
        // With no CampoRetorno set, the code comes from the first field's column, named through
        // NomeColuna in the form the row knows it by.
        const QString campo = FConfigPesquisa.CampoRetorno.isEmpty() && !FConfigPesquisa.Campos.isEmpty()
                                  ? TFrmPesquisaLogica::NomeColuna(FConfigPesquisa.Campos.first().Campo)
                                  : FConfigPesquisa.CampoRetorno;
        DefinirCodigo(escolhida->Campo(campo).asString());
        // The focus returns to the code box once the dialog has closed.
        FCodigo->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Pesquisa"));
    }
}

bool TEditCodigoPesquisa::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == FCodigo) {
        switch (AEvento->type()) {
        case QEvent::ShortcutOverride:
            // F8 is this edit's, never a shortcut of the main window.
            if (static_cast<QKeyEvent*>(AEvento)->key() == Qt::Key_F8) {
                // Accepting the override makes Qt deliver F8 to the box as a KeyPress instead of
                // firing a shortcut.
                AEvento->accept();
                return true;
            }
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(AEvento)->key() == Qt::Key_F8) {
                AbrirPesquisa();
                return true;
            }
            break;
        case QEvent::FocusOut: {
            // Leaving the box, not a dialog or menu coming up over it.
            const Qt::FocusReason motivo = static_cast<QFocusEvent*>(AEvento)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                Pesquisar();
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(AObjeto, AEvento);
}
