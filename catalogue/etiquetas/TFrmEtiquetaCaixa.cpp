/*
 * Builds the volume-label tab: a grid bound to the logic's invoice buffer, a copies box kept in
 * step with the logic in both directions, and buttons plus an F8 action that call back into the
 * logic. The logic is created with the session company (0 without a session) and is opened by
 * FormCreate. Searching picks an invoice whose number reopens the list, and printing hands the
 * typed copies to the logic before asking it for the preview.
 */
#include "catalogue/etiquetas/TFrmEtiquetaCaixa.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/cadastro/TGradeBuffer.h"
#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"

TFrmEtiquetaCaixa::TFrmEtiquetaCaixa(QWidget* AOwner) : TfrmUniversal(AOwner)
{
    setObjectName(QStringLiteral("FrmEtiquetaCaixa"));
    setWindowTitle(QStringLiteral("Etiqueta de Volumes"));
    const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
    FLogica = std::make_unique<TFrmEtiquetaCaixaLogica>(ConexaoDoPrograma(), empresa);

    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1, 1);
    auto* barra = new QHBoxLayout();
    barra->addWidget(new QLabel(QStringLiteral("Cópias:"), this));
    EditQtde = new QLineEdit(FLogica->Copias(), this);
    EditQtde->setObjectName(QStringLiteral("EditQtde"));
    // Accepts only digits from 0 to 9999, but the box can still be empty; the logic's print then
    // falls back to one copy.
    EditQtde->setValidator(new QIntValidator(0, 9999, EditQtde));
    EditQtde->setMaximumWidth(80);
    EditQtde->setAlignment(Qt::AlignRight);
    barra->addWidget(EditQtde);
    barra->addStretch(1);
    BtnImprimir = new QPushButton(QStringLiteral("Imprimir..."), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    BtnProcurar = new QPushButton(QStringLiteral("&Procurar - F8"), this);
    BtnProcurar->setObjectName(QStringLiteral("BtnProcurar"));
    BtnSair = new QPushButton(QStringLiteral("Sair"), this);
    BtnSair->setObjectName(QStringLiteral("BtnSair"));
    for (QPushButton* b : {BtnImprimir, BtnProcurar, BtnSair}) {
        // Turns off auto-default, so pressing Enter in the copies box does not fire one of these
        // buttons.
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    // F8 is this window's own key (keyPressEvent searches): in a tab it never opens the sales
    // orders of the main window.
    auto* procurar = new QAction(this);
    procurar->setObjectName(QStringLiteral("acProcurar"));
    procurar->setShortcut(QKeySequence(Qt::Key_F8));
    procurar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(procurar, &QAction::triggered, this, [this] { BtnProcurarClick(); });
    addAction(procurar);
    layout->addLayout(barra);

    auto* grade = new TGradeBuffer(DBGrid1, FLogica->QryNotasFiscais);
    grade->DefinirColunas({{QStringLiteral("NUMERO_NOTAFISCAL"), QStringLiteral("Nota Fiscal"), 100},
                           {QStringLiteral("DATA_EMISSAO"), QStringLiteral("Data"), 100},
                           {QStringLiteral("CLIENTE_FONE_FORMATADO"), QStringLiteral("Cliente"), 220},
                           {QStringLiteral("VLR_TOTAL"), QStringLiteral("Valor da NFe"), 110},
                           {QStringLiteral("TRANSPORTADORA_VOLUME"), QStringLiteral("Volume"), 80},
                           {QStringLiteral("TRANSPORTADORA_NOME"), QStringLiteral("Transportadora"), 250}});
    // This is connected after the logic's own handler in its constructor, so Copias() already
    // holds the new row's volumes when the box is refreshed.
    connect(FLogica->QryNotasFiscais, &EditBuffer::currentChanged, this,
            [this] { EditQtde->setText(FLogica->Copias()); });
    // textEdited fires only on typing, so the setText calls here do not echo back into the logic.
    connect(EditQtde, &QLineEdit::textEdited, this, [this](const QString& t) { FLogica->setCopias(t); });
    connect(BtnProcurar, &QPushButton::clicked, this, [this] { BtnProcurarClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { actSairExecute(); });
}

TFrmEtiquetaCaixa::~TFrmEtiquetaCaixa() = default;

void TFrmEtiquetaCaixa::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, objectName());
    FLogica->FormCreate();
    // FLogica->FormCreate opens the list, so the box is refreshed after it.
    EditQtde->setText(FLogica->Copias());
}

void TFrmEtiquetaCaixa::BtnProcurarClick()
{
    try {
        const int empresa = FLogica->Empresa();
        const auto linha = TFrmPesquisa::Executar(ConexaoDoPrograma(), TFrmEtiquetaCaixaLogica::ConfigPesquisaNotas(empresa), this);
        // A cancelled search returns no row and leaves the list as it is.
        if (linha)
            FLogica->AbrirLista(linha->Campo(QStringLiteral("NOTAFISCAL")).asInteger());
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, windowTitle());
    }
    // Returns focus to the grid whether the search succeeded, was cancelled or failed.
    DBGrid1->setFocus();
}

void TFrmEtiquetaCaixa::BtnImprimirClick()
{
    FLogica->setCopias(EditQtde->text());
    FLogica->BtnImprimirClick();
}

void TFrmEtiquetaCaixa::keyPressEvent(QKeyEvent* AEvento)
{
    // Masks off the keypad flag, so a key reported with it still counts as unmodified.
    const Qt::KeyboardModifiers mods = AEvento->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && AEvento->key() == Qt::Key_F8) {
        BtnProcurarClick();
        return;
    }
    if (mods == Qt::NoModifier && AEvento->key() == Qt::Key_Escape) {
        actSairExecute();
        return;
    }
    TfrmUniversal::keyPressEvent(AEvento);
}
