/*
 * Gathers what the bank windows share. It reads the company's accounts for combo lists and for
 * account code edits, and shows information and Yes/No boxes through the current MessagePresenter.
 * It also formats money and checks a typed amount. Factory functions create the dialogs' common
 * fields with fixed object names, owned by the given parent. The amount field gets an event filter
 * parented to the field itself, so the filter is destroyed with the field.
 */
#include "finance/banco/TContasBancarias.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/ValorDigitado.h"
#include "platform/db/Query.h"
#include "platform/money/Clock.h"
#include "platform/money/Format.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// Swallows printable key presses that CaractereValorAceito refuses, before the line edit sees
// them.
class TFiltroValor : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override
    {
        if (AEvento->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(AEvento);
            const QString texto = tecla->text();
            // Backspace, Return and Enter always pass, whatever text they carry.
            const bool controle = tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Return ||
                                  tecla->key() == Qt::Key_Enter;
            // Returning true drops the key: '5' and ',' reach the box, while '.', '-' and letters
            // do not. A key with no text or a non-printable first character passes.
            if (!controle && !texto.isEmpty() && texto.at(0).isPrint() &&
                !ContasBancarias::CaractereValorAceito(texto.at(0)))
                return true;
        }
        return QObject::eventFilter(AObjeto, AEvento);
    }
};

} // namespace

namespace ContasBancarias {

std::vector<TContaBancaria> Carregar(Connection& AConexao, int AEmpresa, bool ADescricaoCompleta)
{
    // Only these fixed literals go into %1, never typed text. COALESCE on each part keeps a null
    // branch or account from turning the whole concatenated description null.
    const QString descricao =
        ADescricaoCompleta
            ? QStringLiteral("COALESCE(NOME_CORRENTISTA, '') || ' - Ag: ' || COALESCE(AGENCIA, '') || ' Cc: ' || "
                             "COALESCE(CTA_CORRENTE, '')")
            : QStringLiteral("COALESCE(NOME_CORRENTISTA, '')");
    Query q(AConexao, QStringLiteral("SELECT CODIGO AS ID_CAIXA_BANCO, BANCO, AGENCIA, CTA_CORRENTE, SALDO,\n"
                                     "  %1 AS DESCRICAO\n"
                                     "FROM CONTA_CORRENTE\n"
                                     "WHERE EMPRESA = :EMPRESA AND ATIVO = 'SIM'\n"
                                     "ORDER BY NOME_CORRENTISTA")
                          .arg(descricao));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    std::vector<TContaBancaria> contas;
    // Each row becomes one TContaBancaria in query order; no active account gives an empty vector.
    for (q.open(); !q.eof(); q.next()) {
        TContaBancaria c;
        c.ID_CAIXA_BANCO = q.field(QStringLiteral("ID_CAIXA_BANCO")).asInteger();
        c.BANCO = q.field(QStringLiteral("BANCO")).asInteger();
        c.AGENCIA = q.field(QStringLiteral("AGENCIA")).asString();
        c.CTA_CORRENTE = q.field(QStringLiteral("CTA_CORRENTE")).asString();
        c.SALDO = q.field(QStringLiteral("SALDO")).asCurrency();
        c.DESCRICAO = q.field(QStringLiteral("DESCRICAO")).asString();
        contas.push_back(c);
    }
    return contas;
}

void PesquisarContasDaEmpresa(TEditCodigoPesquisa& AEdit, int AEmpresa)
{
    // The company is a number of the session, never typed; the typed code stays a parameter.
    const QString daEmpresa = QStringLiteral("EMPRESA = %1").arg(AEmpresa);
    AEdit.DefinirBusca(
        QStringLiteral("SELECT * FROM VIEW_CONTA_CORRENTE_DADOS WHERE %1 AND CODIGO = :CODIGO").arg(daEmpresa),
        QStringLiteral("DADOS_CONTA"));
    TConfigPesquisa contas;
    contas.Sql = QStringLiteral("SELECT CODIGO, DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS");
    // The search's Filtro keeps F8 to the same company as the code look-up.
    contas.Filtro = daEmpresa;
    contas.Ordem = QStringLiteral("DADOS_CONTA");
    contas.Campos = {{QStringLiteral("DADOS_CONTA"), QStringLiteral("Conta"), TTipoBusca::tbContem, true, QString(), 360},
                     {QStringLiteral("CODIGO"), QStringLiteral("Código")}};
    // CODIGO is the value the search hands back to the edit.
    contas.CampoRetorno = QStringLiteral("CODIGO");
    AEdit.DefinirPesquisa(contas);
}

QString DadosConta(Connection& AConexao, int AEmpresa, int AConta)
{
    Query q(AConexao, QStringLiteral("SELECT DADOS_CONTA FROM VIEW_CONTA_CORRENTE_DADOS WHERE EMPRESA = :EMPRESA AND "
                                     "CODIGO = :CODIGO"));
    q.param(QStringLiteral("EMPRESA")).setInteger(AEmpresa);
    q.param(QStringLiteral("CODIGO")).setInteger(AConta);
    q.open();
    // Empty when the code belongs to no account of this company.
    return q.eof() ? QString() : q.field(0).asString();
}

void Mensagem(const QString& ATexto)
{
    MessagePresenter::current().showStandardBox(StandardBox::Information, QString(), ATexto, StandardButtons::Ok);
}

bool Pergunta(const QString& ATexto)
{
    return MessagePresenter::current().showStandardBox(StandardBox::Confirmation, QString(), ATexto,
                                                       StandardButtons::YesNo);
}

QString Moeda(Currency AValor)
{
    return QStringLiteral("R$ ") + FormatFloat(u"#,##0.00", AValor);
}

bool CaractereValorAceito(QChar ACaractere)
{
    // Only digits and the comma as decimal separator, so '-' and '.' cannot be typed into an
    // amount box.
    return ACaractere.isDigit() || ACaractere == u',';
}

std::optional<Currency> ValidarValor(const QString& ATexto, const QString& AMensagemVazio)
{
    // Blank or whitespace-only text counts as empty.
    if (ATexto.trimmed().isEmpty()) {
        Mensagem(AMensagemVazio);
        return std::nullopt;
    }
    const std::optional<Currency> valor = ValorDigitado::LerDinheiro(ATexto);
    // LerDinheiro has already shown its own message, so none is added here.
    if (!valor)
        return std::nullopt;
    // Zero and negatives are refused alike.
    if (*valor <= Currency(0)) {
        Mensagem(QStringLiteral("O valor deve ser maior que zero."));
        return std::nullopt;
    }
    return valor;
}

QDateEdit* CampoData(QWidget* APai)
{
    auto* d = new QDateEdit(APai);
    d->setObjectName(QStringLiteral("dtpData"));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

QLineEdit* CampoValor(QWidget* APai)
{
    auto* e = new QLineEdit(APai);
    e->setObjectName(QStringLiteral("edtValor"));
    FiltrarTeclasValor(e);
    return e;
}

QLineEdit* CampoHistorico(QWidget* APai)
{
    auto* e = new QLineEdit(APai);
    e->setObjectName(QStringLiteral("edtHistorico"));
    e->setMaxLength(200);
    return e;
}

QPlainTextEdit* CampoObservacoes(QWidget* APai)
{
    auto* m = new QPlainTextEdit(APai);
    m->setObjectName(QStringLiteral("memObservacoes"));
    m->setTabChangesFocus(true);
    m->setMaximumHeight(80);
    // QPlainTextEdit has no maximum length of its own, so the limit is kept by LimitarTexto.
    LimitarTexto(m, 500);
    return m;
}

QPushButton* Botao(QWidget* APai, const QString& ANome, const QString& ATexto)
{
    auto* b = new QPushButton(ATexto, APai);
    b->setObjectName(ANome);
    // Without autoDefault, Enter inside a field does not press this button.
    b->setAutoDefault(false);
    return b;
}

void FiltrarTeclasValor(QLineEdit* AEdit)
{
    AEdit->installEventFilter(new TFiltroValor(AEdit));
}

void LimitarTexto(QPlainTextEdit* AMemo, int AMaximo)
{
    // The memo is the connection's context, so the handler ends with it. Truncating emits
    // textChanged again, and that second call finds the text within the limit and stops. For
    // example, pasting 520 characters with a limit of 500 keeps the first 500. The cursor is moved
    // to the end because setPlainText resets it.
    QObject::connect(AMemo, &QPlainTextEdit::textChanged, AMemo, [AMemo, AMaximo] {
        const QString texto = AMemo->toPlainText();
        if (texto.size() > AMaximo) {
            AMemo->setPlainText(texto.left(AMaximo));
            AMemo->moveCursor(QTextCursor::End);
        }
    });
}

QString CarimboAgora()
{
    // A 14-character timestamp with no separators, taken from Clock::now() rather than the system
    // clock directly.
    return FormatDateTime(u"yyyymmddhhnnss", Clock::now());
}

} // namespace ContasBancarias
