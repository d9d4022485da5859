/*
 * Builds the product search window and ties its widgets to TFrmPesquisaProdutoLogica. Every change
 * of edtLoc's text reruns the search, and showing the dialog runs the first one. A click on a grid
 * title moves the search to that column and redraws the titles, the caption and the width of the
 * search box. Linking passes through the rules' Vincular check before accept. Errors of a search
 * are handed to TSistemaMensagens so they do not leave the Qt slot.
 */
#include "catalogue/pesquisa/TFrmPesquisaProduto.h"

#include "catalogue/cadastro/TGradeBuffer.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TSistemaMensagens.h"
#include "platform/ui/Aparencia.h"

TFrmPesquisaProduto::TFrmPesquisaProduto(Connection& AConexao, int AEmpresa, QWidget* AOwner)
    : QDialog(AOwner), FLogica(AConexao, AEmpresa), idx(FLogica.idx), QryProduto(&FLogica.QryProduto())
{
    setObjectName(QStringLiteral("FrmPesquisaProduto"));
    setWindowTitle(QStringLiteral("Pesquisa de Produtos"));
    setFont(FonteSegoeUI());
    resize(760, 440);

    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(FLogica.TituloGrupo(), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* caixa = new QHBoxLayout(GroupBox1);
    edtLoc = new QLineEdit(GroupBox1);
    edtLoc->setObjectName(QStringLiteral("edtLoc"));
    edtLoc->setMaxLength(35);
    caixa->addWidget(edtLoc);
    caixa->addStretch(1);
    layout->addWidget(GroupBox1);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // TGradeBuffer shows QryProduto in the grid; the columns it shows are set by AplicarColunas,
    // both here and after each title click.
    FGrade = new TGradeBuffer(DBGrid1, QryProduto);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    layout->addWidget(DBGrid1, 1);

    auto* barra = new QHBoxLayout();
    btnVincular = new QPushButton(QStringLiteral("F2 | Vincular"), this);
    btnVincular->setObjectName(QStringLiteral("btnVincular"));
    btnSair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* botao : {btnVincular, btnSair}) {
        // No button becomes the dialog's default or takes focus. As a result, the focus stays in
        // the search box and Enter reaches keyPressEvent, which links.
        botao->setAutoDefault(false);
        botao->setFocusPolicy(Qt::NoFocus);
    }
    barra->addStretch(1);
    barra->addWidget(btnVincular);
    barra->addWidget(btnSair);
    layout->addLayout(barra);

    // Upper case as typed; a longer text may still be set by the caller.
    connect(edtLoc, &QLineEdit::textEdited, this, [this](const QString& ATexto) {
        // The text is rewritten only when it has lower case. The cursor is put back because
        // setText moves it. textEdited fires only for user edits, so a text set by code stays as
        // given, while setText here raises textChanged and the search runs on the upper-cased
        // text.
        if (ATexto != ATexto.toUpper()) {
            const int cursor = edtLoc->cursorPosition();
            edtLoc->setText(ATexto.toUpper());
            edtLoc->setCursorPosition(cursor);
        }
    });
    // Any change of text, typed or set by the caller, reruns the search.
    connect(edtLoc, &QLineEdit::textChanged, this, [this] { Localizar(); });
    connect(btnVincular, &QPushButton::clicked, this, [this] { btnVincularClick(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { btnVincularClick(); });
    // The header gives a logical model index. It is turned into the column's name and then into
    // its position in ColunasGrade, so a column outside the three gives -1, which TituloClicado
    // ignores.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int ALogico) {
        TituloClicado(FLogica.ColunasGrade().indexOf(QryProduto->model().columnName(ALogico)));
    });
    edtLoc->installEventFilter(this);
    AplicarColunas();
}

void TFrmPesquisaProduto::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    // The first search runs on showing, so an idx or text set by the caller before exec() is
    // applied, and the list is filled even with an empty text.
    Localizar();
    edtLoc->setFocus();
}

void TFrmPesquisaProduto::Localizar()
{
    try {
        FLogica.Localizar(edtLoc->text());
    } catch (const std::exception& e) {
        // A failing search is reported to the user and the dialog stays open.
        TSistemaMensagens::TratarErro(e, QStringLiteral("Pesquisa de Produtos"));
    }
}

void TFrmPesquisaProduto::btnVincularClick()
{
    // accept only with a current product; otherwise Vincular has already told the user.
    if (FLogica.Vincular())
        accept();
}

void TFrmPesquisaProduto::TituloClicado(int AColuna)
{
    // Besides matching the rules' own guard, this keeps the at() below in range.
    if (AColuna < 0 || AColuna > 2)
        return;
    FLogica.TituloClicado(AColuna);
    AplicarColunas();
    GroupBox1->setTitle(FLogica.TituloGrupo());
    // The search box is widened to the chosen column's width plus 50 pixels; a column the model
    // lacks leaves the box as it is.
    const int logico = QryProduto->model().columnIndex(FLogica.ColunasGrade().at(AColuna));
    if (logico >= 0)
        edtLoc->setFixedWidth(DBGrid1->columnWidth(logico) + 50);
    edtLoc->setFocus();
    // The search reruns because idx changed, which changes both the condition and the order.
    Localizar();
}

void TFrmPesquisaProduto::AplicarColunas()
{
    // Widths by grid position, indexed like ColunasGrade, so that list must not grow beyond these
    // three entries.
    static const int larguras[] = {130, 150, 0};
    const QStringList colunas = FLogica.ColunasGrade();
    QList<TColunaGrade> grade;
    for (int i = 0; i < colunas.size(); ++i)
        grade.append({colunas.at(i), FLogica.Titulos().at(i), larguras[i]});
    FGrade->DefinirColunas(grade);
}

void TFrmPesquisaProduto::keyPressEvent(QKeyEvent* AEvento)
{
    switch (AEvento->key()) {
    // F2 and Enter link the current product, the same as the button and a double click.
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnVincularClick();
        return;
    default:
        QDialog::keyPressEvent(AEvento);
    }
}

bool TFrmPesquisaProduto::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == edtLoc && AEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
        // Up and Down are consumed only when MoverLinha reports a move; otherwise the key goes on
        // to the normal handling.
        if ((tecla == Qt::Key_Up || tecla == Qt::Key_Down) && FGrade->MoverLinha(tecla == Qt::Key_Up ? -1 : 1))
            return true;
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}
