/*
 * Builds the payable entry dialog and moves values between its widgets and
 * TFrmIncluirCtaPagarLogica. Novo, NovoDaCompra and Editar fill the logic first; Exibir then
 * copies it into the widgets. Saving runs LerCampos and then the logic's Salvar, whose result
 * either picks the field to focus or accepts the dialog. The dialog deletes itself on close, so
 * callers must not keep its pointer afterwards.
 */
#include "finance/pagar/TFrmIncluirCtaPagar.h"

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
#include "platform/ui/MessagePresenter.h"

namespace {

// The line edit is parented to APai, which owns and frees it; the object name lets it be found
// with findChild.
QLineEdit* caixa(QWidget* APai, const char* ANome)
{
    auto* e = new QLineEdit(APai);
    e->setObjectName(QString::fromLatin1(ANome));
    return e;
}

} // namespace

// Every load and save goes through this company's logic object. The widgets stay empty until Novo,
// NovoDaCompra or Editar calls Exibir.
TFrmIncluirCtaPagar::TFrmIncluirCtaPagar(int AEmpresa, QWidget* AOwner)
    : QDialog(AOwner), FLogica(ConexaoDoPrograma(), AEmpresa)
{
    setObjectName(QStringLiteral("FrmIncluirCtaPagar"));
    setWindowTitle(QStringLiteral("Lançar Contas a Pagar"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Contas a Pagar"), this);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    fonte.setPointSize(12);
    titulo->setFont(fonte);
    layout->addWidget(titulo);

    auto* campos = new QFormLayout();
    // The edit looks up a supplier row by CODIGO and shows its NOME. The F8 search lists only
    // suppliers whose ATIVO is not 'NAO'.
    edtFornecedor = new TEditCodigoPesquisa(ConexaoDoPrograma(), this);
    edtFornecedor->setObjectName(QStringLiteral("edtFornecedor"));
    edtFornecedor->DefinirBusca(QStringLiteral("SELECT * FROM CAD_FORNECEDOR WHERE CODIGO = :CODIGO"),
                                QStringLiteral("NOME"));
    edtFornecedor->DefinirPesquisa(TFrmIncluirCtaPagarLogica::PesquisaFornecedor());
    // Chosen by the search (F8) only.
    edtFornecedor->CaixaCodigo()->setReadOnly(true);
    campos->addRow(QStringLiteral("Fornecedor:"), edtFornecedor);
    edtPlanoConta = new TEditCodigoPesquisa(ConexaoDoPrograma(), this);
    edtPlanoConta->setObjectName(QStringLiteral("edtPlanoConta"));
    edtPlanoConta->DefinirBusca(QStringLiteral("SELECT * FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :CODIGO"),
                                QStringLiteral("NOME"));
    // The search offers only active analytic accounts. A typed code is still checked on save by
    // ContaAnalitica.
    edtPlanoConta->DefinirPesquisa(TFrmIncluirCtaPagarLogica::PesquisaPlanoContas());
    campos->addRow(QStringLiteral("Plano de Contas:"), edtPlanoConta);
    edtData = caixa(this, "edtData");
    // DATA comes from Novo or Editar and LerCampos never reads it back, so the user cannot change
    // it.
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
    edtValor = caixa(this, "edtValor");
    campos->addRow(QStringLiteral("Valor:"), edtValor);
    edtHistorico = caixa(this, "edtHistorico");
    edtHistorico->setToolTip(QStringLiteral("aparece nos relatórios"));
    campos->addRow(QStringLiteral("Histórico:"), edtHistorico);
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
    // Neither button becomes the dialog's default, so pressing Enter in a field does not save or
    // cancel; only a click or F5 and F4 do.
    for (QPushButton* b : {btnSalvar, btnCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(btnSalvar, &QPushButton::clicked, this, &TFrmIncluirCtaPagar::btnSalvarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmIncluirCtaPagar::reject);
    // The shortcuts click the buttons, so F5 and F4 take exactly the same path as the mouse.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, btnSalvar, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_F4), this), &QShortcut::activated, btnCancelar, &QPushButton::click);
}

void TFrmIncluirCtaPagar::Novo()
{
    FLogica.Novo();
    Exibir();
}

bool TFrmIncluirCtaPagar::NovoDaCompra(int ACompra, bool AFrete)
{
    if (!FLogica.NovoDaCompra(ACompra, AFrete))
        return false;
    Exibir();
    return true;
}

bool TFrmIncluirCtaPagar::Editar(int ACodigo)
{
    if (!FLogica.Editar(ACodigo))
        return false;
    Exibir();
    return true;
}

// Copies every logic field into its widget; DATA is shown as text in the read-only edit. The focus
// ends on the document number, usually the first field to fill.
void TFrmIncluirCtaPagar::Exibir()
{
    edtFornecedor->DefinirCodigo(FLogica.FORNECEDOR);
    edtPlanoConta->DefinirCodigo(FLogica.ID_PLANO_CONTA);
    edtData->setText(FLogica.DATA.toString(QStringLiteral("dd/MM/yyyy")));
    dtpVencimento->setDate(FLogica.VENCIMENTO);
    edtNotaFiscal->setText(FLogica.NOTAFISCAL);
    edtDocumento->setText(FLogica.DOCUMENTO);
    edtNossoNumero->setText(FLogica.NOSSONUMERO);
    edtValor->setText(FLogica.VALOR);
    edtHistorico->setText(FLogica.HISTORICO);
    memObservacao->setPlainText(FLogica.OBSERVACAO);
    edtDocumento->setFocus();
}

// Reads back every editable widget into the logic. Codes are copied as typed; Salvar is what
// checks the document, the value and the plan account.
void TFrmIncluirCtaPagar::LerCampos()
{
    FLogica.FORNECEDOR = edtFornecedor->Codigo();
    FLogica.ID_PLANO_CONTA = edtPlanoConta->Codigo();
    FLogica.VENCIMENTO = dtpVencimento->date();
    FLogica.NOTAFISCAL = edtNotaFiscal->text();
    FLogica.DOCUMENTO = edtDocumento->text();
    FLogica.NOSSONUMERO = edtNossoNumero->text();
    FLogica.VALOR = edtValor->text();
    FLogica.HISTORICO = edtHistorico->text();
    FLogica.OBSERVACAO = memObservacao->toPlainText();
}

void TFrmIncluirCtaPagar::btnSalvarClick()
{
    // Read first, so Salvar validates exactly what is on screen.
    LerCampos();
    TCampoEntradaPagar campo = TCampoEntradaPagar::Nenhum;
    try {
        // Salvar catches TErroBaixa itself and reports it as Recusado. Any other exception, such
        // as a database refusal, lands in the handler below.
        campo = FLogica.Salvar();
    } catch (const std::exception& e) {
        // The database's refusal, shown as it came; the window stays open.
        MessagePresenter::current().showStandardBox(StandardBox::Error, QString(), TClassificacaoErro::Mensagem(e),
                                                    StandardButtons::Ok);
        return;
    }
    switch (campo) {
    case TCampoEntradaPagar::Documento:
        edtDocumento->setFocus();
        return;
    case TCampoEntradaPagar::Valor:
        edtValor->setFocus();
        return;
    case TCampoEntradaPagar::PlanoConta:
        // The plan edit is composite, so the focus goes to its code box.
        edtPlanoConta->CaixaCodigo()->setFocus();
        return;
    case TCampoEntradaPagar::Recusado:
        // Told; the window stays for "Cancelar".
        return;
    case TCampoEntradaPagar::Nenhum:
        // Closes with OK. Because of WA_DeleteOnClose, the dialog is then destroyed.
        accept();
        return;
    }
}
