/*
 * A dialog that lists a company's titles without a chart-of-accounts entry and lets the user give
 * the chosen title an analytic entry. The constructor loads the list through TTitulosSemConta
 * before it hands that model to the grid. F5 or the button reads the chosen row and the typed code
 * and passes both to Atribuir, which checks them, writes the entry and reads the list again. After
 * a write the dialog clears the code and selects the first row again.
 */
#include "finance/demonstrativos/TFrmTitulosSemConta.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/pesquisa/TEditCodigoPesquisa.h"
#include "finance/baixa/TGradeTitulos.h"
#include "finance/pagar/TFrmIncluirCtaPagarLogica.h"
#include "platform/db/QueryModel.h"

TFrmTitulosSemConta::TFrmTitulosSemConta(Connection& AConexao, int AEmpresa, QWidget* AOwner)
    : QDialog(AOwner), FLogica(AConexao, AEmpresa)
{
    setObjectName(QStringLiteral("FrmTitulosSemConta"));
    setWindowTitle(QStringLiteral("Títulos sem Conta no Plano de Contas"));
    auto* layout = new QVBoxLayout(this);
    auto* explicacao = new QLabel(
        QStringLiteral("O pagamento destes títulos não entra em nenhuma linha do DRE: escolha um título, informe a "
                       "conta analítica (F8 pesquisa) e tecle F5."),
        this);
    explicacao->setWordWrap(true);
    layout->addWidget(explicacao);
    grdTitulos = CriarGradeTitulos(this, "grdTitulos");
    // Abrir runs before setModel and before the row count check, so the grid gets a filled model
    // and row 0 is selected only when the company has titles.
    FLogica.Abrir();
    grdTitulos->setModel(&FLogica.Titulos());
    if (FLogica.Titulos().rowCount() > 0)
        grdTitulos->selectRow(0);
    layout->addWidget(grdTitulos, 1);
    auto* campos = new QFormLayout;
    edtPlanoConta = new TEditCodigoPesquisa(AConexao, this);
    edtPlanoConta->setObjectName(QStringLiteral("edtPlanoConta"));
    edtPlanoConta->DefinirBusca(QStringLiteral("SELECT * FROM PLANO_CONTAS_DETALHES WHERE CODIGO = :CODIGO"),
                                QStringLiteral("NOME"));
    edtPlanoConta->DefinirPesquisa(TFrmIncluirCtaPagarLogica::PesquisaPlanoContas());
    campos->addRow(QStringLiteral("Plano de Contas:"), edtPlanoConta);
    layout->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    btnAtribuir = new QPushButton(QStringLiteral("F5 | Atribuir Conta"), this);
    btnAtribuir->setObjectName(QStringLiteral("btnAtribuir"));
    btnSair = new QPushButton(QStringLiteral("Sair | Esc"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* b : {btnAtribuir, btnSair}) {
        // With autoDefault off, Enter in the code box does not press Atribuir or Sair.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    // The stretch at index 0 pushes both buttons to the right edge.
    botoes->insertStretch(0, 1);
    layout->addLayout(botoes);
    auto* atribuir = new QAction(btnAtribuir->text(), this);
    atribuir->setShortcut(QKeySequence(Qt::Key_F5));
    // WidgetWithChildrenShortcut lets F5 fire while focus is in the grid or the code box, not only
    // when the dialog itself has focus.
    atribuir->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(atribuir);
    connect(atribuir, &QAction::triggered, this, &TFrmTitulosSemConta::btnAtribuirClick);
    connect(btnAtribuir, &QPushButton::clicked, this, &TFrmTitulosSemConta::btnAtribuirClick);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(grdTitulos, edtPlanoConta->CaixaCodigo());
    resize(900, 500);
}

void TFrmTitulosSemConta::btnAtribuirClick()
{
    const QModelIndex atual = grdTitulos->currentIndex();
    // The current cell's row comes first. Without one, the first selected row is used. With
    // neither, the row is -1, which Atribuir refuses with "Selecione um título da lista."
    const int linha = atual.isValid() ? atual.row() : (grdTitulos->selectionModel() && grdTitulos->selectionModel()->hasSelection()
                                                            ? grdTitulos->selectionModel()->selectedRows().value(0).row()
                                                            : -1);
    // On refusal, focus returns to the code so it can be corrected. The list may still have been
    // read again if the title changed meanwhile.
    if (!FLogica.Atribuir(linha, edtPlanoConta->Codigo())) {
        edtPlanoConta->CaixaCodigo()->setFocus();
        return;
    }
    // The write succeeded and the list was read again, so the old code and row no longer apply.
    edtPlanoConta->DefinirCodigo(QString());
    if (FLogica.Titulos().rowCount() > 0)
        grdTitulos->selectRow(0);
    grdTitulos->setFocus();
}
