/*
 * Builds the cancellation-reason dialog, loads the sale's stored reason, date and user from
 * VENDAS, and on OK writes the typed reason back before checking it. SetDadosNFe must run before
 * exec: it sets the sale code that BtnOkClick's UPDATE uses, and without it that code stays 0.
 * Every edit refreshes the counter label and strJustificativa together, so Justificativa() reads
 * the trimmed text as typed until OK upper-cases it.
 */
#include "fiscal/notafiscal/TFrmNFeCancelar.h"

#include <exception>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/caixa/TOrdemTravas.h"
#include "fiscal/notafiscal/JanelaEventoNFe.h"
#include "fiscal/notafiscal/RegrasEventosNFe.h"
#include "platform/db/Query.h"
#include "platform/money/FailureLog.h"

TFrmNFeCancelar::TFrmNFeCancelar(Connection& AConexao, QWidget* AOwner) : QDialog(AOwner), FConexao(AConexao)
{
    setObjectName(QStringLiteral("FrmNFeCancelar"));
    JanelaEventoNFe::Montar(this, QStringLiteral("Nota Fiscal | Cancelar"), 450, 400, true);
    // This is a placeholder title; SetDadosNFe replaces it with the note number.
    LblBarraTitulo = JanelaEventoNFe::Titulo(this, QStringLiteral("Nota Fiscal: [Carregando...] | Cancelar "));
    auto* moldura = new QGroupBox(QStringLiteral("Motivo do Cancelamento [exigência da Receita Estadual: no minimo 16 caracteres]"), this);
    auto* m = new QVBoxLayout(moldura);
    dbMemoJustificar = new QPlainTextEdit(moldura);
    dbMemoJustificar->setObjectName(QStringLiteral("dbMemoJustificar"));
    m->addWidget(dbMemoJustificar);
    layout()->addWidget(moldura);
    painelCaracteres = new QLabel(this);
    painelCaracteres->setObjectName(QStringLiteral("painelCaracteres"));
    layout()->addWidget(painelCaracteres);
    auto* dados = new QWidget(this);
    // The whole row is disabled, so the date and user are shown but cannot be edited.
    dados->setEnabled(false);
    auto* d = new QHBoxLayout(dados);
    d->addWidget(new QLabel(QStringLiteral("Data:"), dados));
    DBEdit1 = new QLineEdit(dados);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    d->addWidget(DBEdit1);
    d->addWidget(new QLabel(QStringLiteral("Usuário:"), dados));
    DBEdit2 = new QLineEdit(dados);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    d->addWidget(DBEdit2);
    layout()->addWidget(dados);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    BtnOk = JanelaEventoNFe::Botao(this, "BtnOk", QStringLiteral("Ok"));
    BtnSair = JanelaEventoNFe::Botao(this, "BtnSair", QStringLiteral("Cancelar"));
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnSair);
    // addLayout belongs to box layouts and not to QLayout, hence the cast of the dialog's layout.
    static_cast<QVBoxLayout*>(layout())->addLayout(botoes);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmNFeCancelar::BtnOkClick);
    connect(BtnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbMemoJustificar, &QPlainTextEdit::textChanged, this, &TFrmNFeCancelar::AtualizarContador);
    // Called once by hand so the label shows a count of 0 before any edit fires textChanged.
    AtualizarContador();
    dbMemoJustificar->setFocus();
}

void TFrmNFeCancelar::SetDadosNFe(int ACodigoVenda, int ANumeroNotaFiscal)
{
    FCodigoVenda = ACodigoVenda;
    FNumeroNotaFiscal = ANumeroNotaFiscal;
    LblBarraTitulo->setText(QStringLiteral("Nota Fiscal: %1 | Cancelar ").arg(ANumeroNotaFiscal));
    try {
        Query q(FConexao, QStringLiteral("SELECT CANCELAMENTO_MOTIVO, CANCELAMENTO_DATA, CANCELAMENTO_USUARIO FROM VENDAS WHERE CODIGO = :C"));
        q.param(QStringLiteral("C")).setInteger(ACodigoVenda);
        q.open();
        dbMemoJustificar->setPlainText(q.field(QStringLiteral("CANCELAMENTO_MOTIVO")).asString());
        const TDateTime quando = q.field(QStringLiteral("CANCELAMENTO_DATA")).asDateTime();
        // A null CANCELAMENTO_DATA gives an empty field instead of the text of an invalid
        // date-time.
        DBEdit1->setText(quando.isNull() ? QString() : quando.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        DBEdit2->setText(q.field(QStringLiteral("CANCELAMENTO_USUARIO")).asString());
    } catch (const std::exception& e) {
        // A failed read is logged and shown, but the dialog stays usable with whatever was filled
        // before the throw.
        FailureLog::reportCurrent(QStringLiteral("TFrmNFeCancelar.SetDadosNFe"));
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
}

void TFrmNFeCancelar::AtualizarContador()
{
    // Trimming keeps surrounding spaces and blank lines out of the count, e.g. "  abc  " counts 3.
    strJustificativa = dbMemoJustificar->toPlainText().trimmed();
    painelCaracteres->setText(QStringLiteral(" caracteres: %1").arg(strJustificativa.size()));
}

void TFrmNFeCancelar::BtnOkClick()
{
    // The reason typed is the row's, whatever the user decides next.
    try {
        Query u(FConexao, QStringLiteral("UPDATE VENDAS SET CANCELAMENTO_MOTIVO = :M WHERE CODIGO = :C"));
        // The column gets the raw memo text, untrimmed and cut at 255 characters, while the check
        // below uses the trimmed, upper-cased copy.
        u.param(QStringLiteral("M")).setString(dbMemoJustificar->toPlainText().left(255));
        u.param(QStringLiteral("C")).setInteger(FCodigoVenda);
        // The UPDATE executes inside NomeandoVenda's callback for this sale code. If it throws,
        // validation is skipped and the dialog stays open.
        TOrdemTravas::NomeandoVenda(FCodigoVenda, [&] { u.execute(); });
    } catch (const std::exception& e) {
        FailureLog::reportCurrent(QStringLiteral("TFrmNFeCancelar.BtnOkClick"));
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
        return;
    }
    // Refreshed here so the check reads the memo's current text, not a value from an earlier edit.
    AtualizarContador();
    // Upper-casing happens before validation, so Justificativa() returns the upper-cased text from
    // here on, whether or not the dialog is accepted.
    strJustificativa = strJustificativa.toUpper();
    const QString falha = RegrasEventosNFe::ValidarJustificativaCancelamento(strJustificativa);
    // An empty message means the text is valid. Otherwise the dialog stays open with focus in the
    // memo for another try.
    if (!falha.isEmpty()) {
        TSistemaMensagens::Erro(falha);
        dbMemoJustificar->setFocus();
        return;
    }
    accept();
}
