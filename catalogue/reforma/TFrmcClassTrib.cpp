/*
 * Builds a query-only window that lists CAD_CST_IBS_CBS in a grid through an EditBuffer and
 * filters it while the user types. The constructor lays out the search group, the two radio
 * buttons and the grid, then connects their signals. FormCreate loads the whole table. Each change
 * of the text and each radio click rebuilds the statement in Pesquisar and reopens the same
 * buffer. Closing the window closes the buffer only when the base class accepted the close.
 */
#include "catalogue/reforma/TFrmcClassTrib.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/cadastro/TGradeBuffer.h"
#include "core/TUtilitarios.h"
#include "core/TdmConexao.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/EditBuffer.h"

TFrmcClassTrib::TFrmcClassTrib(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmcClassTrib"));
    setWindowTitle(QStringLiteral("Tabela de Classificação Tributaria IBS e CBS"));
    setSizeGripEnabled(false);
    auto* layout = new QVBoxLayout(this);

    auto* busca = new QGroupBox(QStringLiteral("Buscar por"), this);
    busca->setObjectName(QStringLiteral("gbBuscar"));
    auto* lb = new QHBoxLayout(busca);
    rbCClassTrib = new QRadioButton(QStringLiteral("cClassTrib"), busca);
    rbCClassTrib->setObjectName(QStringLiteral("rbCClassTrib"));
    rbCClassTrib->setChecked(true);
    rbDescricao = new QRadioButton(QStringLiteral("Descrição cClassTrib"), busca);
    rbDescricao->setObjectName(QStringLiteral("rbDescricao"));
    edtPesquisa = new QLineEdit(busca);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    lb->addWidget(rbCClassTrib);
    lb->addWidget(rbDescricao);
    lb->addWidget(edtPesquisa, 1);
    layout->addWidget(busca);

    auto* reducao = new QGroupBox(QStringLiteral("Redução conforme cClass Trib"), this);
    reducao->setObjectName(QStringLiteral("gbReducao"));
    auto* lr = new QVBoxLayout(reducao);
    grdCClassTrib = new QTableView(reducao);
    grdCClassTrib->setObjectName(QStringLiteral("grdCClassTrib"));
    lr->addWidget(grdCClassTrib);
    layout->addWidget(reducao, 1);

    QryCClassTrib = new EditBuffer(ConexaoDoPrograma(), this);
    auto* grade = new TGradeBuffer(grdCClassTrib, QryCClassTrib);
    grade->DefinirColunas({{QStringLiteral("CCLASSTRIB"), QStringLiteral("cClassTrib"), 80},
                           {QStringLiteral("DESCRICAO_CCLASSTRIB"), QStringLiteral("Descrição cClassTrib"), 320},
                           {QStringLiteral("CST_CODIGO"), QStringLiteral("CST"), 50},
                           {QStringLiteral("DESCRICAO_DETALHADA"), QStringLiteral("Descrição CST"), 320},
                           {QStringLiteral("PRED_IBS"), QStringLiteral("% Redução IBS"), 90},
                           {QStringLiteral("PRED_CBS"), QStringLiteral("% Redução CBS"), 90}});
    // Runs on every open, so the field formatting is applied again after each search and not only
    // after the first load.
    connect(QryCClassTrib, &EditBuffer::opened, this, [this] { TUtilitarios::FormataCampo(&QryCClassTrib->model()); });
    // Every keystroke reruns the query, with no delay and no minimum length.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TFrmcClassTrib::Pesquisar);
    // Both radio buttons share one handler. Switching the mode reruns the search only when there
    // is text.
    connect(rbCClassTrib, &QRadioButton::clicked, this, &TFrmcClassTrib::RadioClick);
    connect(rbDescricao, &QRadioButton::clicked, this, &TFrmcClassTrib::RadioClick);
}

void TFrmcClassTrib::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfConsulta, objectName());
    // This first load has no ORDER BY, unlike every statement Pesquisar builds. Rows therefore
    // come in the database's order until the user types.
    QryCClassTrib->setSql(QStringLiteral("SELECT * FROM CAD_CST_IBS_CBS"));
    QryCClassTrib->open();
}

void TFrmcClassTrib::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // Focus starts in the search edit so that typing filters at once.
    edtPesquisa->setFocus();
}

void TFrmcClassTrib::closeEvent(QCloseEvent* AEvento)
{
    TfrmUniversal::closeEvent(AEvento);
    // A close the base class refused leaves the buffer open and the grid filled.
    if (AEvento->isAccepted())
        QryCClassTrib->close();
}

void TFrmcClassTrib::Pesquisar()
{
    // Surrounding spaces are dropped, so text made only of spaces shows the whole table, ordered
    // by code.
    const QString texto = edtPesquisa->text().trimmed();
    if (texto.isEmpty()) {
        QryCClassTrib->setSql(QStringLiteral("SELECT * FROM CAD_CST_IBS_CBS ORDER BY CCLASSTRIB"));
    } else if (rbCClassTrib->isChecked()) {
        QryCClassTrib->setSql(
            QStringLiteral("SELECT * FROM CAD_CST_IBS_CBS WHERE CCLASSTRIB LIKE :Pesquisa ORDER BY CCLASSTRIB"));
        QryCClassTrib->param(QStringLiteral("Pesquisa")).setString(QStringLiteral("%") + texto + QStringLiteral("%"));
    } else {
        // Description mode takes its condition over DESCRICAO_CCLASSTRIB from CondicaoBuscaTexto,
        // using the same :Pesquisa parameter name. That parameter is bound only after setSql has
        // set the statement that declares it.
        QryCClassTrib->setSql(QStringLiteral("SELECT * FROM CAD_CST_IBS_CBS WHERE %1 ORDER BY CCLASSTRIB")
                                  .arg(CondicaoBuscaTexto(QStringLiteral("DESCRICAO_CCLASSTRIB"), QStringLiteral("Pesquisa"))));
        QryCClassTrib->param(QStringLiteral("Pesquisa")).setString(QStringLiteral("%") + texto + QStringLiteral("%"));
    }
    QryCClassTrib->open();
}

void TFrmcClassTrib::RadioClick()
{
    edtPesquisa->setFocus();
    // An empty edit leaves the current list as it is. Otherwise the new mode is applied to the
    // same text at once.
    if (!edtPesquisa->text().isEmpty())
        Pesquisar();
}
