/*
 * Shows a search dialog whose querying is done by TFrmPesquisaLogica. On every change the dialog
 * passes it the chosen field's index and the criterion, and shows its query in a grid through
 * TGradeBuffer. Enter, a double click or Selecionar keeps the logic's current row and accepts.
 * Executar runs the dialog modally and returns that row, or nothing when the user left. A failed
 * search closes the query and shows its reason in the message label instead of raising.
 */
#include "catalogue/pesquisa/TFrmPesquisa.h"

#include "catalogue/cadastro/TGradeBuffer.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/TClassificacaoErro.h"
#include "platform/db/DbError.h"
#include "platform/ui/Aparencia.h"

TFrmPesquisa::TFrmPesquisa(Connection& AConexao, const TConfigPesquisa& AConfig, QWidget* AOwner)
    : QDialog(AOwner), FLogica(AConexao, AConfig)
{
    setObjectName(QStringLiteral("FrmPesquisa"));
    setWindowTitle(AConfig.Titulo);
    setFont(FonteSegoeUI());
    resize(AConfig.Largura > 0 ? AConfig.Largura : 640, 420);

    auto* layout = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout();
    cbCampo = new QComboBox(this);
    cbCampo->setObjectName(QStringLiteral("cbCampo"));
    // Each item carries its field's index in AConfig.Campos, so Pesquisar gets the right index
    // even when CamposPesquisaveis skips some fields.
    for (int indice : FLogica.CamposPesquisaveis())
        cbCampo->addItem(AConfig.Campos.at(indice).Titulo, indice);
    edtCriterio = new QLineEdit(this);
    edtCriterio->setObjectName(QStringLiteral("edtCriterio"));
    edtCriterio->setToolTip(QStringLiteral("Digite o que deseja localizar; Enter seleciona, Esc sai"));
    linha->addWidget(cbCampo);
    linha->addWidget(edtCriterio, 1);
    layout->addLayout(linha);

    GridPesquisa = new QTableView(this);
    GridPesquisa->setObjectName(QStringLiteral("GridPesquisa"));
    FGrade = new TGradeBuffer(GridPesquisa, &FLogica.QryPesquisa());
    QList<TColunaGrade> colunas;
    // The grid shows every configured field, searchable or not.
    for (const TCampoPesquisa& campo : AConfig.Campos)
        colunas.append({TFrmPesquisaLogica::NomeColuna(campo.Campo), campo.Titulo, campo.Largura});
    FGrade->DefinirColunas(colunas);
    layout->addWidget(GridPesquisa, 1);

    auto* barra = new QHBoxLayout();
    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    btnSelecionar = new QPushButton(QStringLiteral("Enter | Selecionar"), this);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnSair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton* botao : {btnSelecionar, btnSair}) {
        // No button can become the default or take the focus. Enter therefore reaches
        // keyPressEvent, and the criterion box keeps the focus while the buttons are clicked.
        botao->setAutoDefault(false);
        botao->setFocusPolicy(Qt::NoFocus);
    }
    barra->addWidget(lblMensagem, 1);
    barra->addWidget(btnSelecionar);
    barra->addWidget(btnSair);
    layout->addLayout(barra);

    connect(cbCampo, &QComboBox::currentIndexChanged, this, [this] { Pesquisar(); });
    // Every keystroke reruns the search.
    connect(edtCriterio, &QLineEdit::textChanged, this, [this] { Pesquisar(); });
    connect(GridPesquisa, &QAbstractItemView::doubleClicked, this, [this] { Escolher(); });
    connect(btnSelecionar, &QPushButton::clicked, this, [this] { Escolher(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    edtCriterio->installEventFilter(this);
    setFocusProxy(edtCriterio);
}

std::optional<TLinhaPesquisa> TFrmPesquisa::Executar(Connection& AConexao, const TConfigPesquisa& AConfig,
                                                     QWidget* AOwner)
{
    TFrmPesquisa dialogo(AConexao, AConfig, AOwner);
    // Esc or Sair rejects the dialog, which gives no row.
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogo.Escolhida();
}

void TFrmPesquisa::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    // The first show runs the search with the empty criterion; a query that is already open is not
    // run again.
    if (!FLogica.QryPesquisa().isOpen())
        Pesquisar();
    edtCriterio->setFocus();
}

void TFrmPesquisa::Pesquisar()
{
    try {
        FLogica.Pesquisar(cbCampo->currentData().toInt(), edtCriterio->text());
        lblMensagem->setText(QStringLiteral("%1 registro(s)").arg(FLogica.QryPesquisa().rowCount()));
    } catch (const DbError& e) {
        // A criterion the column cannot take (letters for a code): no rows, and why.
        FLogica.QryPesquisa().close();
        lblMensagem->setText(e.isConversionError() ? QStringLiteral("Valor inválido para este campo")
                                                   : TClassificacaoErro::Mensagem(e));
    } catch (const std::exception& e) {
        FLogica.QryPesquisa().close();
        lblMensagem->setText(TClassificacaoErro::Mensagem(e));
    }
}

void TFrmPesquisa::Escolher()
{
    const TLinhaPesquisa linha = FLogica.LinhaAtual();
    // With no current row, Enter does nothing and the dialog stays open.
    if (linha.Vazia())
        return;
    FEscolhida = linha;
    accept();
}

void TFrmPesquisa::keyPressEvent(QKeyEvent* AEvento)
{
    // Return and Enter pressed in the criterion box also arrive here, because a line edit passes
    // them on. Other keys, Esc included, go on to QDialog.
    if (AEvento->key() == Qt::Key_Return || AEvento->key() == Qt::Key_Enter) {
        Escolher();
        return;
    }
    QDialog::keyPressEvent(AEvento);
}

bool TFrmPesquisa::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (AObjeto == edtCriterio && AEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
        // Up and Down in the criterion box move the grid's row. When MoverLinha reports no move,
        // the key goes on to the box.
        if ((tecla == Qt::Key_Up || tecla == Qt::Key_Down) && FGrade->MoverLinha(tecla == Qt::Key_Up ? -1 : 1))
            return true;
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}
