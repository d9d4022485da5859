/*
 * Price lookup dialog with no confirm button: a search edit, a product label and a large price
 * label. Every change of the text reruns one prepared query, reusing the same Query object with
 * new parameters, and the labels show its first row or stay blank.
 */
#include "pos/dialogos/TFrmBuscaPreco.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "core/TSessaoEmpresa.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/Query.h"
#include "platform/money/Format.h"

TFrmBuscaPreco::TFrmBuscaPreco(Connection& AConexao, QWidget* AOwner)
    : TDialogoPDV(QStringLiteral("FrmBuscaPreco"), QStringLiteral("Busca Preço"), AOwner, false)
{
    auto* grupo = new QGroupBox(QStringLiteral("Passe o Código de Barras, Descrição ou Referência"), this);
    EditPesquisa = new QLineEdit(grupo);
    EditPesquisa->setObjectName(QStringLiteral("EditPesquisa"));
    EditPesquisa->installEventFilter(this);
    auto* l = new QVBoxLayout(grupo);
    l->addWidget(EditPesquisa);
    lblProduto = new QLabel(this);
    lblProduto->setObjectName(QStringLiteral("lblProduto"));
    lblPreco = new QLabel(this);
    lblPreco->setObjectName(QStringLiteral("lblPreco"));
    QFont grande = lblPreco->font();
    // Doubles the point size of the label's default font, so 9 pt becomes 18 pt, and makes it
    // bold.
    grande.setPointSize(grande.pointSize() * 2);
    grande.setBold(true);
    lblPreco->setFont(grande);
    Corpo->addWidget(grupo);
    Corpo->addWidget(lblProduto);
    Corpo->addWidget(lblPreco);
    resize(520, 220);
    // The :T parameter feeds the description condition built by CondicaoBuscaTexto as well as the
    // reference and barcode tests; the left join keeps products without any barcode, and FIRST 1
    // with ORDER BY picks the alphabetically first match.
    FProduto = std::make_unique<Query>(AConexao, QStringLiteral(
        "SELECT FIRST 1 PRO.CODIGO, PRO.DESCRICAO, PRO.PRC_VENDA FROM CAD_PRODUTOS PRO LEFT JOIN CAD_PRODUTOS_CODBARRAS B "
        "ON B.ID_PRODUTO = PRO.CODIGO WHERE PRO.EMPRESA = :EMP AND PRO.ATIVO = 'SIM' AND (%1 OR "
        "UPPER(PRO.REFERENCIA) LIKE :T OR UPPER(B.COD_BARRAS) LIKE :T) ORDER BY PRO.DESCRICAO")
        .arg(CondicaoBuscaTexto(QStringLiteral("PRO.DESCRICAO"), QStringLiteral("T"))));
    connect(EditPesquisa, &QLineEdit::textChanged, this, &TFrmBuscaPreco::Pesquisar);
}

TFrmBuscaPreco::~TFrmBuscaPreco() = default;

void TFrmBuscaPreco::Pesquisar(const QString& ATexto)
{
    // Clearing first means blank or unmatched text leaves nothing from the previous product on
    // screen.
    lblProduto->clear();
    lblPreco->clear();
    if (ATexto.trimmed().isEmpty())
        return;
    // Closed before the parameters change so the same query can be reopened for each keystroke.
    FProduto->close();
    FProduto->param(QStringLiteral("EMP")).setInteger(SessaoEmpresa->DadosEmpresa().EMPRESA);
    // Upper-cased with a trailing % for a prefix match: typing "cafe" searches "CAFE%".
    FProduto->param(QStringLiteral("T")).setString(ATexto.toUpper() + QLatin1Char('%'));
    FProduto->open();
    if (FProduto->isEmpty())
        return;
    lblProduto->setText(FProduto->field(QStringLiteral("CODIGO")).asString() + QStringLiteral(" - ") +
                        FProduto->field(QStringLiteral("DESCRICAO")).asString());
    lblPreco->setText(FormatFloat(u"R$ ,0.00", FProduto->field(QStringLiteral("PRC_VENDA")).asCurrency()));
    FProduto->close();
}

bool TFrmBuscaPreco::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // Delete in the search edit empties it, which fires textChanged and so clears the labels, and
    // the key is swallowed; every other event goes to the base filter.
    if (AObjeto == EditPesquisa && AEvento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(AEvento)->key() == Qt::Key_Delete) {
        EditPesquisa->clear();
        return true;
    }
    return TDialogoPDV::eventFilter(AObjeto, AEvento);
}
