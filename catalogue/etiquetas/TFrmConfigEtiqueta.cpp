/*
 * A window for editing label layouts on two stacked pages: a list of stored layouts, and an editor
 * for one layout with its printed fields and a preview. Every box is bound to one of two edit
 * buffers owned by FLogica, QryEtiqueta for the layout and QryEtq_Campos for its fields, and
 * FLogica does the reading, writing and printing. The printer combos are synchronised both ways
 * with QryEtiqueta's columns through the pairs listed in CombosLigados. Widgets are found again
 * later by the object names given here, so those names must stay as they are. The window must be
 * built first and then have FormCreate called, as CriarFrmConfigEtiqueta does.
 */
#include "catalogue/etiquetas/TFrmConfigEtiqueta.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/cadastro/TCampoTexto.h"
#include "catalogue/cadastro/TGradeBuffer.h"
#include "core/TdmConexao.h"
#include "platform/devices/labels/Ean13.h"
#include "platform/money/Errors.h"

namespace {

const QString kAmostraPreview = QStringLiteral("9788543105932");

// The EAN-13 bars of the preview, drawn to fill the image (module 1, bars twice the module
// below the digits' guard).
QPixmap Barras(int largura, int altura)
{
    // Both sides are at least 1 pixel, so a zero or negative size from the layout still gives a
    // valid pixmap.
    QPixmap p(std::max(1, largura), std::max(1, altura));
    p.fill(Qt::white);
    const QVector<bool> modulos = ean13Modules(kAmostraPreview);
    // Quiet zones of 11 and 7 modules.
    const int total = static_cast<int>(modulos.size()) + 18;
    // The module is the integer width per module, at least 1. For example, if ean13Modules returns
    // the standard 95 modules, total is 113, and a 226-pixel image gives module 2, with the first
    // bar column starting at x = 22.
    const int modulo = std::max(1, largura / total);
    QPainter g(&p);
    for (int i = 0; i < modulos.size(); ++i)
        if (modulos[i])
            g.fillRect((11 + i) * modulo, 0, modulo, altura, Qt::black);
    return p;
}

// The combo is made editable so that a stored text missing from the list can still be shown and
// typed, which CombosDoBuffer relies on.
void Encher(QComboBox* c, const QStringList& itens)
{
    c->clear();
    c->addItems(itens);
    c->setEditable(true);
}

} // namespace

// Returns the USB ports first, then the raw print queues, then a fixed set of device, file and
// network entries. Either lookup that throws is left out, so the fixed entries are always present.
QStringList PortasEtiqueta(const TFisETQ& AImpressora)
{
    QStringList portas;
    try {
        portas += AImpressora.PortasUSB();
    } catch (const std::exception&) {
        // No USB tree: the list goes on without it.
    }
    try {
        portas += TFisETQ::FilasRaw();
    } catch (const std::exception&) {
        // No print server: the list goes on without it.
    }
    portas << QStringLiteral("/dev/lp0") << QStringLiteral("/dev/usb/lp0") << QStringLiteral("/tmp/etiqueta.txt")
           << QStringLiteral("TCP:192.168.0.100:9100");
    return portas;
}

// FLogica is built on the connection before any widget, because both pages bind grids and boxes to
// its buffers. The list page is added first, so it is index 0 and the editor is index 1, which
// MostrarPagina relies on.
TFrmConfigEtiqueta::TFrmConfigEtiqueta(Connection& AConexao, QWidget* AOwner)
    : TfrmUniversal(AOwner), FLogica(AConexao)
{
    setObjectName(QStringLiteral("FrmConfigEtiqueta"));
    setWindowTitle(QStringLiteral("Configurar Etiqueta"));
    auto* raiz = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1);
    CriarListaPagina();
    CriarEdicaoPagina();
    resize(900, 620);
}

TFrmConfigEtiqueta::~TFrmConfigEtiqueta() = default;

void TFrmConfigEtiqueta::CriarListaPagina()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsLista"));
    auto* l = new QVBoxLayout(pagina);
    DBGrid2 = new QTableView(pagina);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // Tab leaves the grid (arrows move in it), as in every other box of the window.
    DBGrid2->setTabKeyNavigation(false);
    l->addWidget(DBGrid2);
    // The grid shows QryEtiqueta's rows through TGradeBuffer, with the column widths given here.
    FGradeLista = new TGradeBuffer(DBGrid2, FLogica.QryEtiqueta);
    FGradeLista->DefinirColunas({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 70},
                                 {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 400}});
    // A double-click does the same as the Alterar button.
    connect(DBGrid2, &QTableView::doubleClicked, this, [this] { bbAlterarClick(); });
    auto* botoes = new QHBoxLayout;
    AdicionarBotoes(botoes, pagina, {{"bbAlterar", "Alterar", &TFrmConfigEtiqueta::bbAlterarClick},
                                     {"bbNovo", "Novo", &TFrmConfigEtiqueta::bbNovoClick}});
    auto* sair = new QPushButton(QStringLiteral("Sair"), pagina);
    sair->setObjectName(QStringLiteral("btnSair"));
    // With autoDefault off, Enter in a box does not press this button.
    sair->setAutoDefault(false);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addStretch();
    botoes->addWidget(sair);
    l->addLayout(botoes);
    PageControl1->addWidget(pagina);
}

void TFrmConfigEtiqueta::CriarEdicaoPagina()
{
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("tsConfiguracoes"));
    auto* l = new QVBoxLayout(pagina);
    auto* cima = new QHBoxLayout;
    auto* caixa = new QGroupBox(QStringLiteral("Etiqueta"), pagina);
    caixa->setObjectName(QStringLiteral("GroupBox1"));
    auto* f1 = new QFormLayout;
    auto* f2 = new QFormLayout;
    auto* colunasCaixa = new QHBoxLayout(caixa);
    // Both columns share the width (the left one's boxes were squeezed to a few letters).
    colunasCaixa->addLayout(f1, 1);
    colunasCaixa->addLayout(f2, 1);
    const struct
    {
        const char* rotulo;
        const char* coluna;
        int maximo;
    } textos[] = {{"Descrição", "DESCRICAO", 0},     {"Esquerda", "ESQUERDA", 0},         {"Topo", "TOPO", 0},
                  {"Barra Altura", "BARRA_ALTURA", 20}, {"Barra Largura", "BARRA_LARGURA", 20},
                  {"Barra Fina", "BARRA_FINA", 20},   {"Largura", "LARGURA", 0},           {"Altura", "ALTURA", 0},
                  // The gap between two labels on the roll, which EPL2, PPLB and TSPL printers are told.
                  {"Espaçamento", "ESPACAMENTO", 0}};
    int i = 0;
    for (const auto& t : textos) {
        auto* e = new TCampoTexto(caixa);
        e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(t.coluna));
        // A limit of 0 means the box has no length limit; only the three bar fields are capped at
        // 20 characters.
        if (t.maximo > 0)
            e->setMaxLength(t.maximo);
        // (i++ < 4) sends the first four fields, from Descrição through Barra Altura, to the left
        // column and the other five to the right one.
        e->Ligar(FLogica.QryEtiqueta, QString::fromLatin1(t.coluna));
        (i++ < 4 ? f1 : f2)->addRow(QString::fromUtf8(t.rotulo), e);
    }
    // The number of columns is fixed at 1 to 3. CarregarCombos does not refill this combo, but it
    // is still bound to COLUNAS through CombosLigados.
    cbColunas = new QComboBox(caixa);
    cbColunas->setObjectName(QStringLiteral("cbColunas"));
    cbColunas->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    f1->addRow(QStringLiteral("Colunas"), cbColunas);
    // Tab goes down the left column, then down the right one.
    QWidget* alturaBarra = caixa->findChild<QWidget*>(QStringLiteral("edtBARRA_ALTURA"));
    QWidget::setTabOrder(alturaBarra, cbColunas);
    QWidget::setTabOrder(cbColunas, caixa->findChild<QWidget*>(QStringLiteral("edtBARRA_LARGURA")));
    const struct
    {
        QComboBox** combo;
        const char* nome;
        const char* rotulo;
    } combos[] = {{&cbModelo, "cbModelo", "Modelo"},      {&cbPorta, "cbPorta", "Porta"},
                  {&cbBackFeed, "cbBackFeed", "BackFeed"}, {&cbDPI, "cbDPI", "DPI Impressão"},
                  {&cbOrigem, "cbOrigem", "Origem"},      {&cbPagCodigo, "cbPagCodigo", "Pag.codigo"}};
    for (const auto& c : combos) {
        *c.combo = new QComboBox(caixa);
        (*c.combo)->setObjectName(QString::fromLatin1(c.nome));
        (*c.combo)->setEditable(true);
        // Sized to a dozen letters, not to the longest port name, so the left column keeps its room.
        (*c.combo)->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        (*c.combo)->setMinimumContentsLength(12);
        // The combo pointers are written through the table above, but the combos stay empty until
        // CarregarCombos runs in FormCreate.
        f2->addRow(QString::fromUtf8(c.rotulo), *c.combo);
    }
    cima->addWidget(caixa, 2);

    auto* campos = new QGroupBox(QStringLiteral("Campos"), pagina);
    campos->setObjectName(QStringLiteral("GroupBox2"));
    auto* lc = new QVBoxLayout(campos);
    DBGrid3 = new QTableView(campos);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setTabKeyNavigation(false);
    FGradeCampos = new TGradeBuffer(DBGrid3, FLogica.QryEtq_Campos);
    FGradeCampos->DefinirColunas({{QStringLiteral("DESCRICAO"), QStringLiteral("Campo"), 140},
                                  {QStringLiteral("COLUNA"), QStringLiteral("Coluna"), 55},
                                  {QStringLiteral("LINHA"), QStringLiteral("Linha"), 55},
                                  {QStringLiteral("FONTES"), QStringLiteral("T.Fonte"), 55},
                                  {QStringLiteral("CARACTERES"), QStringLiteral("Caracteres"), 70}});
    lc->addWidget(DBGrid3);
    // The current field's editors: the name from the field table, and its numbers.
    auto* fc = new QHBoxLayout;
    cbCampo = new QComboBox(campos);
    cbCampo->setObjectName(QStringLiteral("cbCampo"));
    // The field names offered come from NomesCamposEtiqueta, and the currentChanged handler below
    // selects the stored name only when it is in this list.
    cbCampo->addItems(NomesCamposEtiqueta());
    fc->addWidget(cbCampo);
    for (const char* coluna : {"COLUNA", "LINHA", "FONTES", "CARACTERES"}) {
        auto* e = new TCampoTexto(campos);
        e->setObjectName(QStringLiteral("edtCampo") + QString::fromLatin1(coluna));
        e->setPlaceholderText(QString::fromLatin1(coluna));
        e->Ligar(FLogica.QryEtq_Campos, QString::fromLatin1(coluna));
        fc->addWidget(e);
    }
    lc->addLayout(fc);
    auto* bc = new QHBoxLayout;
    auto* inserir = new QPushButton(QStringLiteral("Inserir campo"), campos);
    inserir->setObjectName(QStringLiteral("btnInserirCampo"));
    auto* gravarCampo = new QPushButton(QStringLiteral("Gravar campo"), campos);
    gravarCampo->setObjectName(QStringLiteral("btnGravarCampo"));
    for (QPushButton* b : {inserir, gravarCampo}) {
        b->setAutoDefault(false);
        bc->addWidget(b);
    }
    lc->addLayout(bc);
    connect(inserir, &QPushButton::clicked, this, [this] {
        try {
            // A new field row takes the name already shown in cbCampo. currentTextChanged fires
            // only when that text changes, so without this the row would keep an empty DESCRICAO
            // even though a name is on screen.
            if (FLogica.InserirCampo()) {
                FLogica.QryEtq_Campos->setValue(QStringLiteral("DESCRICAO"), cbCampo->currentText());
                cbCampo->setFocus(); // the new field's name is chosen first
            }
        } catch (const PlatformError& e) {
            ExibirMensagem(e.mensagem(), QStringLiteral("ERRO"));
        }
    });
    connect(gravarCampo, &QPushButton::clicked, this, [this] {
        try {
            FLogica.GravarCampo();
        } catch (const PlatformError& e) {
            ExibirMensagem(e.mensagem(), QStringLiteral("ERRO"));
        }
    });
    connect(cbCampo, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        // The name is written only while a field row is being inserted or edited, so moving
        // through the grid never changes stored rows.
        if (FLogica.QryEtq_Campos->isEditing())
            FLogica.QryEtq_Campos->setValue(QStringLiteral("DESCRICAO"), t);
    });
    cima->addWidget(campos, 2);
    l->addLayout(cima);

    // The preview: three panels, five labels and a barcode each.
    auto* previa = new QFrame(pagina);
    previa->setObjectName(QStringLiteral("pnlPreview"));
    previa->setMinimumHeight(220);
    previa->setStyleSheet(QStringLiteral("#pnlPreview { background: #d8d8d8; }"));
    for (int k = 0; k < 3; ++k) {
        auto* p = new QFrame(previa);
        // The panels are named Panel6 to Panel8, but their labels lbl1_1 to lbl3_5 and barcode
        // images img1_Barra to img3_Barra are numbered 1 to 3. VisualizarEtiqueta finds them by
        // these names.
        p->setObjectName(QStringLiteral("Panel%1").arg(6 + k));
        p->setStyleSheet(QStringLiteral("QFrame#Panel%1 { background: white; border: 1px solid black; }").arg(6 + k));
        for (int n = 1; n <= 5; ++n) {
            auto* r = new QLabel(p);
            r->setObjectName(QStringLiteral("lbl%1_%2").arg(k + 1).arg(n));
            r->hide();
        }
        auto* b = new QLabel(p);
        b->setObjectName(QStringLiteral("img%1_Barra").arg(k + 1));
        b->hide();
        // Everything starts hidden, and only what the preview lays out is shown.
        p->hide();
        Paineis.append(p);
    }
    l->addWidget(previa, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    AdicionarBotoes(botoes, pagina, {{"Button4", "Visualizar", &TFrmConfigEtiqueta::Button4Click},
                                     {"btnImprimir", "Imprimir", &TFrmConfigEtiqueta::btnImprimirClick},
                                     {"BtnGravaEtq", "Gravar", &TFrmConfigEtiqueta::BtnGravaEtqClick},
                                     {"btnCancelar", "Cancelar", &TFrmConfigEtiqueta::btnCancelarClick}});
    l->addLayout(botoes);
    PageControl1->addWidget(pagina);

    // The combos write the layout being edited.
    for (const auto& lg : CombosLigados()) {
        const QString coluna = QString::fromLatin1(lg.coluna);
        connect(lg.combo, &QComboBox::currentTextChanged, this, [this, coluna](const QString& t) {
            // The value is written only while the layout is being edited and only when it differs,
            // so filling the combos from the buffer never alters the row.
            if (FLogica.QryEtiqueta->isEditing() && FLogica.QryEtiqueta->field(coluna).asString() != t)
                FLogica.QryEtiqueta->setValue(coluna, t);
        });
    }
    // When the current layout changes, the combos are refilled from its columns.
    connect(FLogica.QryEtiqueta, &EditBuffer::currentChanged, this, [this] { CombosDoBuffer(); });
    // The field name box shows the current field's name.
    connect(FLogica.QryEtq_Campos, &EditBuffer::currentChanged, this, [this] {
        if (!FLogica.QryEtq_Campos->hasField(QStringLiteral("DESCRICAO")))
            return;
        // The blocker stops the currentTextChanged handler from writing the name straight back
        // into the row. A name not in the list leaves the previous selection on screen.
        const QSignalBlocker b(cbCampo);
        const int i = cbCampo->findText(FLogica.QryEtq_Campos->field(QStringLiteral("DESCRICAO")).asString());
        if (i >= 0)
            cbCampo->setCurrentIndex(i);
    });
}

void TFrmConfigEtiqueta::AdicionarBotoes(QHBoxLayout* ALinha, QWidget* APagina, const QList<TBotao>& ABotoes)
{
    for (const TBotao& b : ABotoes) {
        auto* botao = new QPushButton(QString::fromUtf8(b.texto), APagina);
        botao->setObjectName(QString::fromLatin1(b.nome));
        botao->setAutoDefault(false);
        // Each button calls its member function on this window.
        connect(botao, &QPushButton::clicked, this, b.acao);
        ALinha->addWidget(botao);
    }
}

QList<TFrmConfigEtiqueta::TComboLigado> TFrmConfigEtiqueta::CombosLigados() const
{
    // Each pair links a combo to a QryEtiqueta column. The list is used in both directions: the
    // combo writes the column, and CombosDoBuffer reads the column back into the combo.
    return {{cbModelo, "MODELO"},  {cbPorta, "PORTA"},          {cbBackFeed, "BACKFEED"}, {cbDPI, "DPI"},
            {cbOrigem, "ORIGEM"}, {cbPagCodigo, "PAG_CODIGO"}, {cbColunas, "COLUNAS"}};
}

void TFrmConfigEtiqueta::CarregarCombos()
{
    Encher(cbModelo, NomesETQ<TFisETQModelo>());
    Encher(cbDPI, NomesETQ<TFisETQDPI>());
    Encher(cbBackFeed, NomesETQ<TFisETQBackFeed>());
    Encher(cbOrigem, NomesETQ<TFisETQOrigem>());
    Encher(cbPagCodigo, NomesETQ<TFisETQPaginaCodigo>());
    Encher(cbPorta, PortasEtiqueta(FLogica.FisETQ));
}

void TFrmConfigEtiqueta::CombosDoBuffer()
{
    // The method does nothing when the buffer is closed, or when it has no current row and is not
    // inserting one, because there is no value to read.
    if (!FLogica.QryEtiqueta->isOpen() || (!FLogica.QryEtiqueta->hasCurrent() && !FLogica.QryEtiqueta->isEditing()))
        return;
    for (const auto& lg : CombosLigados()) {
        const QString texto = FLogica.QryEtiqueta->field(QString::fromLatin1(lg.coluna)).asString();
        // Blocked, the combo's change does not trigger the write-back handler. A text missing from
        // the list is shown as typed text, which the editable combos allow.
        const QSignalBlocker b(lg.combo);
        const int i = lg.combo->findText(texto);
        if (i >= 0)
            lg.combo->setCurrentIndex(i);
        else
            lg.combo->setEditText(texto);
    }
}

void TFrmConfigEtiqueta::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfCadastro, QStringLiteral("FrmConfigEtiqueta"));
    // The lists are filled before the buffers open, so stored texts can be matched against them.
    // If opening fails, the error is shown and the window still opens on the list page.
    CarregarCombos();
    try {
        FLogica.Abrir();
    } catch (const PlatformError& e) {
        ExibirMensagem(e.mensagem(), QStringLiteral("ERRO"));
    }
    MostrarPagina(0);
}

TConfigImpressoraEtq TFrmConfigEtiqueta::ConfigImpressora() const
{
    // The six texts are given in the order of TConfigImpressoraEtq's members, so this order must
    // follow that type.
    return {cbModelo->currentText(), cbPorta->currentText(),  cbDPI->currentText(),
            cbBackFeed->currentText(), cbOrigem->currentText(), cbPagCodigo->currentText()};
}

void TFrmConfigEtiqueta::bbNovoClick()
{
    try {
        FLogica.bbNovoClick();
        // The combos are refreshed explicitly so they show the new row's values rather than those
        // of the row that was current before.
        CombosDoBuffer();
        MostrarPagina(1);
    } catch (const PlatformError& e) {
        ExibirMensagem(e.mensagem(), QStringLiteral("ERRO"));
    }
}

void TFrmConfigEtiqueta::bbAlterarClick()
{
    try {
        FLogica.bbAlterarClick();
        // The editor is shown only when the logic has switched to its configuration page.
        if (FLogica.PaginaAtual() == TFrmConfigEtiquetaLogica::Pagina::Configuracoes)
            MostrarPagina(1);
    } catch (const PlatformError& e) {
        ExibirMensagem(e.mensagem(), QStringLiteral("ERRO"));
    }
}

void TFrmConfigEtiqueta::BtnGravaEtqClick()
{
    try {
        // The window returns to the list only when the logic reports that the layout was saved;
        // otherwise the editor stays open.
        if (FLogica.BtnGravaEtqClick())
            MostrarPagina(0);
    } catch (const PlatformError& e) {
        ExibirMensagem(e.mensagem(), QStringLiteral("ERRO"));
    }
}

void TFrmConfigEtiqueta::btnCancelarClick()
{
    // Cancelling always returns to the list page, whatever the logic did.
    FLogica.btnCancelarClick();
    MostrarPagina(0);
}

void TFrmConfigEtiqueta::MostrarPagina(int APagina)
{
    PageControl1->setCurrentIndex(APagina);
    // The focus would stay on the hidden page's button: it goes to the page's first box.
    QWidget* primeiro = APagina == 0 ? static_cast<QWidget*>(DBGrid2)
                                     : PageControl1->widget(1)->findChild<QWidget*>(QStringLiteral("edtDESCRICAO"));
    // The edit page's box is found by name and may be missing, hence the null check.
    if (primeiro)
        primeiro->setFocus();
}

void TFrmConfigEtiqueta::Button4Click()
{
    try {
        VisualizarEtiqueta();
    } catch (const PlatformError& e) {
        ExibirMensagem(e.mensagem(), QStringLiteral("ERRO"));
    }
}

void TFrmConfigEtiqueta::VisualizarEtiqueta()
{
    // Every panel and its children are hidden first, so elements from an earlier preview that the
    // new layout no longer uses do not remain on screen.
    for (QFrame* p : Paineis) {
        p->hide();
        for (QWidget* w : p->findChildren<QWidget*>())
            w->hide();
    }
    const QList<TPainelPreview> paineis = FLogica.Visualizar();
    for (int k = 0; k < paineis.size(); ++k) {
        const TPainelPreview& pp = paineis[k];
        // Panels from Visualizar are placed in order onto the three preview frames, with their
        // geometry in pixels relative to pnlPreview.
        QFrame* p = Paineis[k];
        p->setGeometry(pp.esquerda, pp.topo, pp.largura, pp.altura);
        p->show();
        for (const TElementoPreview& e : pp.elementos) {
            if (e.barra) {
                auto* img = p->findChild<QLabel*>(QStringLiteral("img%1_Barra").arg(k + 1));
                img->setPixmap(Barras(e.largura, e.altura));
                img->setGeometry(e.esquerda, e.topo, e.largura, e.altura);
                img->show();
            } else {
                // e.rotulo chooses which of the panel's five labels, 1 to 5, shows this element.
                auto* r = p->findChild<QLabel*>(QStringLiteral("lbl%1_%2").arg(k + 1).arg(e.rotulo));
                QFont f = r->font();
                // A size of 0 or less keeps the label's current font size.
                if (e.tamanhoFonte > 0)
                    f.setPixelSize(e.tamanhoFonte);
                r->setFont(f);
                r->setText(e.texto);
                r->move(e.esquerda, e.topo);
                // The label is resized to fit its text after the font and text are set, so its
                // width follows the content.
                r->adjustSize();
                r->show();
            }
            p->repaint();
        }
    }
}

QString TFrmConfigEtiqueta::PerguntarCopias()
{
    QInputDialog pergunta(this);
    pergunta.setObjectName(QStringLiteral("InputQuery"));
    pergunta.setWindowTitle(QStringLiteral("Informe o numero de cópias"));
    pergunta.setLabelText(QStringLiteral("Quantidade"));
    pergunta.setTextValue(QStringLiteral("1"));
    // The dialog starts at "1" and returns an empty string when cancelled. The text is returned as
    // typed, with no conversion to a number.
    return pergunta.exec() == QDialog::Accepted ? pergunta.textValue() : QString();
}

void TFrmConfigEtiqueta::btnImprimirClick()
{
    // Nothing is asked or printed when the layout fails validation.
    if (!FLogica.ValidarEtiqueta())
        return;
    // The answer is kept in nCopias and passed on unchanged, including the empty text from a
    // cancelled dialog; ImprimirTeste's result is ignored.
    nCopias = PerguntarCopias();
    (void)FLogica.ImprimirTeste(nCopias, ConfigImpressora());
}

TfrmUniversal* CriarFrmConfigEtiqueta(QWidget* AOwner)
{
    // The window is built on dmConexao's shared connection and has FormCreate run before it is
    // returned, so the caller gets it ready to show.
    auto* f = new TFrmConfigEtiqueta(dmConexao->DBConexao, AOwner);
    f->FormCreate();
    return f;
}
