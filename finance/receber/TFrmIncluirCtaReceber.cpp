/*
 * Builds the dialog for entering or editing one receivable and moves values between its widgets
 * and the logic object FLogica. Novo or Editar fill the logic's fields first, then Exibir copies
 * them into the widgets. On saving, LerCampos copies the widgets back before FLogica.Salvar runs,
 * so the logic never reads a widget itself. The save's result picks the next step: focus a field,
 * stay open after a refusal, or accept() once written. Most text boxes raise typed text to upper
 * case, and the customer's code can change only through its search.
 */
#include "finance/receber/TFrmIncluirCtaReceber.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "core/TClassificacaoErro.h"
#include "core/TdmConexao.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "platform/ui/MessagePresenter.h"

namespace {

// A line edit named ANome whose typed text is raised to upper case as the user types.
QLineEdit* caixa(QWidget* APai, const char* ANome)
{
    auto* e = new QLineEdit(APai);
    e->setObjectName(QString::fromLatin1(ANome));
    // Upper case as typed.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& ATexto) {
        // The comparison skips the rewrite when the text is already upper case. setText moves the
        // cursor to the end, so its position is saved and put back; typing "x" into "AB|CD" leaves
        // "ABX|CD". textEdited is not emitted by setText, so the rewrite does not re-enter this
        // handler.
        if (ATexto != ATexto.toUpper()) {
            const int cursor = e->cursorPosition();
            e->setText(ATexto.toUpper());
            e->setCursorPosition(cursor);
        }
    });
    return e;
}

// A code box on the program's connection that looks a typed code up by CODIGO in ATabela and shows
// its NOME, with AConfig as its F8 list. ATabela is spliced into the SQL text, so only fixed table
// names are passed to it.
TEditCodigoPesquisa* pesquisa(QWidget* APai, const char* ANome, const QString& ATabela, const TConfigPesquisa& AConfig)
{
    auto* e = new TEditCodigoPesquisa(ConexaoDoPrograma(), APai);
    e->setObjectName(QString::fromLatin1(ANome));
    e->DefinirBusca(QStringLiteral("SELECT * FROM %1 WHERE CODIGO = :CODIGO").arg(ATabela), QStringLiteral("NOME"));
    e->DefinirPesquisa(AConfig);
    return e;
}

} // namespace

// FLogica works on the program's connection for company AEmpresa. Because of WA_DeleteOnClose the
// dialog deletes itself when it closes, so a caller must not use its pointer afterwards.
TFrmIncluirCtaReceber::TFrmIncluirCtaReceber(int AEmpresa, QWidget* AOwner)
    : QDialog(AOwner), FLogica(ConexaoDoPrograma(), AEmpresa)
{
    setObjectName(QStringLiteral("FrmIncluirCtaReceber"));
    setWindowTitle(QStringLiteral("Lançar Contas a Receber"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Lançar Contas a Receber"), this);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(12);
    titulo->setFont(fonte);
    layout->addWidget(titulo);

    auto* campos = new QFormLayout();
    edtCliente = pesquisa(this, "edtCliente", QStringLiteral("CAD_CLIENTES"),
                          TFrmIncluirCtaReceberLogica::PesquisaCliente());
    // Chosen by the search (F8) only.
    edtCliente->CaixaCodigo()->setReadOnly(true);
    campos->addRow(QStringLiteral("Cliente:"), edtCliente);
    edtVendedor = pesquisa(this, "edtVendedor", QStringLiteral("CAD_COLABORADOR"),
                           TFrmIncluirCtaReceberLogica::PesquisaVendedor());
    campos->addRow(QStringLiteral("Vendedor:"), edtVendedor);
    edtPlanoConta = pesquisa(this, "edtPlanoConta", QStringLiteral("PLANO_CONTAS_DETALHES"),
                             TFrmIncluirCtaPagarLogica::PesquisaPlanoContas());
    campos->addRow(QStringLiteral("Plano de Contas:"), edtPlanoConta);
    edtData = caixa(this, "edtData");
    edtData->setReadOnly(true);
    campos->addRow(QStringLiteral("Data:"), edtData);
    dtpVencimento = new QDateEdit(this);
    dtpVencimento->setObjectName(QStringLiteral("dtpVencimento"));
    dtpVencimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpVencimento->setCalendarPopup(true);
    campos->addRow(QStringLiteral("Vencimento:"), dtpVencimento);
    edtNotaFiscal = caixa(this, "edtNotaFiscal");
    campos->addRow(QStringLiteral("Nota Fiscal:"), edtNotaFiscal);
    edtDocumento = caixa(this, "edtDocumento");
    campos->addRow(QStringLiteral("Documento:"), edtDocumento);
    edtNossoNumero = caixa(this, "edtNossoNumero");
    campos->addRow(QStringLiteral("Nosso Número:"), edtNossoNumero);
    edtValor = new QLineEdit(this);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    campos->addRow(QStringLiteral("Valor:"), edtValor);
    edtHistorico = caixa(this, "edtHistorico");
    edtHistorico->setToolTip(QStringLiteral("aparece nos relatórios"));
    campos->addRow(QStringLiteral("Histórico:"), edtHistorico);
    rgProtesto = new QComboBox(this);
    rgProtesto->setObjectName(QStringLiteral("rgProtesto"));
    // Each choice shows its caption and keeps the stored value as item data, so findData in Exibir
    // and currentData in LerCampos work on stored values.
    for (const auto& [valor, legenda] : TFrmIncluirCtaReceberLogica::StatusProtesto())
        rgProtesto->addItem(legenda, valor);
    campos->addRow(QStringLiteral("Inclusão no Serviço de Proteção ao Crédito"), rgProtesto);
    memObservacao = new QPlainTextEdit(this);
    memObservacao->setObjectName(QStringLiteral("memObservacao"));
    memObservacao->setMaximumHeight(70);
    campos->addRow(QStringLiteral("Observação:"), memObservacao);
    layout->addLayout(campos);

    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    btnSalvar = new QPushButton(QStringLiteral("Salvar | F5"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar | F4"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // With autoDefault off, Enter in a field presses neither button; saving takes a click or F5.
    for (QPushButton* b : {btnSalvar, btnCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(btnSalvar, &QPushButton::clicked, this, &TFrmIncluirCtaReceber::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmIncluirCtaReceber::reject);
    // The shortcuts call click(), so F5 and F4 run the same slots as the buttons.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, btnSalvar, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, btnCancelar, &QPushButton::click);
}

// The logic is reset first and only then shown, because Exibir reads every field from it.
void TFrmIncluirCtaReceber::Novo(int ACliente)
{
    FLogica.Novo(ACliente);
    Exibir();
}

bool TFrmIncluirCtaReceber::Editar(int ACodigo)
{
    // When the title is missing or closed, nothing is shown and the widgets keep their contents.
    if (!FLogica.Editar(ACodigo))
        return false;
    Exibir();
    return true;
}

// Copies the logic's fields into the widgets; it must run after Novo or Editar have filled them.
void TFrmIncluirCtaReceber::Exibir()
{
    edtCliente->DefinirCodigo(FLogica.CLIENTE);
    edtVendedor->DefinirCodigo(FLogica.VENDEDOR);
    edtPlanoConta->DefinirCodigo(FLogica.ID_PLANO_CONTA);
    edtData->setText(FLogica.DATA.toString(QStringLiteral("dd/MM/yyyy")));
    dtpVencimento->setDate(FLogica.VENCIMENTO);
    edtNotaFiscal->setText(FLogica.NOTAFISCAL);
    edtDocumento->setText(FLogica.DOCUMENTO);
    edtNossoNumero->setText(FLogica.NOSSONUMERO);
    edtValor->setText(FLogica.VALOR);
    edtHistorico->setText(FLogica.HISTORICO);
    memObservacao->setPlainText(FLogica.OBSERVACAO);
    // findData returns -1 for a stored value that is not a choice, such as an empty one, and qMax
    // turns that into the first item rather than leaving the combo blank.
    rgProtesto->setCurrentIndex(qMax(0, rgProtesto->findData(FLogica.PROTESTOSTATUS)));
    edtNotaFiscal->setFocus();
}

// DATA is not read back because edtData is read-only. EMPRESA, QUITADO and ESPECIE are never
// shown, so the logic keeps its own values.
void TFrmIncluirCtaReceber::LerCampos()
{
    FLogica.CLIENTE = edtCliente->Codigo();
    FLogica.VENDEDOR = edtVendedor->Codigo();
    FLogica.ID_PLANO_CONTA = edtPlanoConta->Codigo();
    FLogica.VENCIMENTO = dtpVencimento->date();
    FLogica.NOTAFISCAL = edtNotaFiscal->text();
    FLogica.DOCUMENTO = edtDocumento->text();
    FLogica.NOSSONUMERO = edtNossoNumero->text();
    FLogica.VALOR = edtValor->text();
    FLogica.HISTORICO = edtHistorico->text();
    FLogica.OBSERVACAO = memObservacao->toPlainText();
    FLogica.PROTESTOSTATUS = rgProtesto->currentData().toString();
}

void TFrmIncluirCtaReceber::btnSalvarClick()
{
    // Salvar works only on the logic's fields, so the widgets are copied into them first.
    LerCampos();
    TCampoEntradaReceber campo = TCampoEntradaReceber::Nenhum;
    try {
        // Returns the field to focus when refused, or Nenhum once the row is written.
        campo = FLogica.Salvar();
    } catch (const std::exception& e) {
        // The database's refusal, shown as it came; the window stays open.
        MessagePresenter::current().showStandardBox(StandardBox::Error, QString(), TClassificacaoErro::Mensagem(e),
                                                    StandardButtons::Ok);
        return;
    }
    switch (campo) {
    case TCampoEntradaReceber::Valor:
        edtValor->setFocus();
        return;
    case TCampoEntradaReceber::PlanoConta:
        // The focus goes to the inner code box, the part the user types into.
        edtPlanoConta->CaixaCodigo()->setFocus();
        return;
    case TCampoEntradaReceber::Recusado:
        // Told; the window stays for "Cancelar".
        return;
    case TCampoEntradaReceber::Nenhum:
        // Nenhum means the row was written: accept() ends the dialog with OK, and WA_DeleteOnClose
        // then deletes it.
        accept();
        return;
    }
}
