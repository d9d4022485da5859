/*
 * Builds the full-screen sale window and passes all its sale rules to TFrmPDVLogica, which
 * FormCreate creates. Keys and menu buttons become QActions through Tecla. The product field's own
 * keys pass through eventFilter. Both run one job at a time under the FEmAcao flag, and both end
 * with AtualizarTela, which copies the logic's entry, totals and status texts into the widgets.
 * Dialogs are handed to the logic as callbacks. telaAtiva keeps the screen that finished
 * FormCreate, for FrmPDV() to return. If the logic could not be created, the screen stays inert.
 */
#include "pos/venda/TFrmPDV.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>

#include "catalogue/pesquisa/TFrmPesquisa.h"
#include "core/TEventosJanela.h"
#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/QueryModel.h"
#include "platform/money/FailureLog.h"
#include "platform/ui/DesenharCelulaGrid.h"
#include "platform/ui/WindowFocus.h"
#include "pos/TModuloPDV.h"
#include "pos/caixa/TFrmFechamentoCaixa.h"
#include "pos/caixa/TFrmMovimentoCaixa.h"
#include "pos/caixa/TfrmAberturaCaixa.h"
#include "pos/dialogos/TFrmBuscaPreco.h"
#include "pos/dialogos/TFrmCPFCNPJ.h"
#include "pos/dialogos/TFrmConsVendedor.h"
#include "pos/dialogos/TFrmDescontoVenda.h"
#include "pos/dialogos/TFrmExcluirItem.h"
#include "pos/dialogos/TFrmInformarPesoManual.h"
#include "pos/dialogos/TFrmPesqProdutoAvancado.h"
#include "pos/dialogos/TFrmRemoveProduto.h"
#include "pos/pagamento/TFrmPgtoPDV.h"
#include "pos/venda/IServicoNFCe.h"
#include "pos/venda/TFrmPDVLogica.h"

namespace {

// A function-local static pointer. It is set at the end of a successful FormCreate and cleared by
// the destructor of that same screen. It is null before then, and it stays null when FormCreate
// failed.
TFrmPDV*& telaAtiva()
{
    static TFrmPDV* tela = nullptr;
    return tela;
}

// A read-only table with whole-row single selection and no header for rows. With NoFocus it never
// takes focus away from the product field.
QTableView* grade(QWidget* APai, const QString& ANome)
{
    auto* g = new QTableView(APai);
    g->setObjectName(ANome);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setFocusPolicy(Qt::NoFocus);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    DesenharCelulaGrid(g);
    return g;
}

// Only the named columns, in that order, with their titles.
void colunas(QTableView* AGrade, QueryModel& AModelo, const QList<std::pair<const char*, const char*>>& AColunas)
{
    for (const auto& [coluna, titulo] : AColunas)
        AModelo.setColumnTitle(QString::fromLatin1(coluna), QString::fromUtf8(titulo));
    // Every model column not in the list is hidden, so an extra column the query returns never
    // shows.
    for (int c = 0; c < AModelo.columnCount(); ++c) {
        bool mostrar = false;
        for (const auto& par : AColunas)
            mostrar = mostrar || AModelo.columnName(c) == QLatin1String(par.first);
        AGrade->setColumnHidden(c, !mostrar);
    }
    // Each listed column is moved to visual position i, in list order. A name the model lacks
    // (index below 0) is skipped, and the others keep their order.
    for (int i = 0; i < AColunas.size(); ++i) {
        const int logica = AModelo.columnIndex(QString::fromLatin1(AColunas.at(i).first));
        if (logica >= 0)
            AGrade->horizontalHeader()->moveSection(AGrade->horizontalHeader()->visualIndex(logica), i);
    }
}

// Adds a framed box to ALayout, holding the title and a bold value label at twice the default
// point size that starts as "0,00". Returns the value label for AtualizarTela to fill.
QLabel* caixaValor(QWidget* APai, QBoxLayout* ALayout, const QString& ATitulo, const QString& ANome)
{
    auto* quadro = new QFrame(APai);
    quadro->setFrameShape(QFrame::StyledPanel);
    auto* l = new QVBoxLayout(quadro);
    l->addWidget(new QLabel(ATitulo, quadro));
    auto* valor = new QLabel(QStringLiteral("0,00"), quadro);
    valor->setObjectName(ANome);
    valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = valor->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    valor->setFont(f);
    l->addWidget(valor);
    ALayout->addWidget(quadro);
    return valor;
}

} // namespace

// Null until a screen finishes FormCreate, and again after that screen is destroyed.
TFrmPDV* FrmPDV() { return telaAtiva(); }

// Only builds and wires the widgets. FLogica stays null until FormCreate, so every key handler,
// the event filter and AtualizarTela do nothing before then.
TFrmPDV::TFrmPDV(TdmConexao& ADm, QWidget* AOwner) : TfrmUniversal(AOwner), FDm(ADm)
{
    setObjectName(QStringLiteral("FrmPDV"));
    setWindowTitle(QStringLiteral("PDV"));

    lblNomeFantasia = new QLabel(this);
    lblNomeFantasia->setObjectName(QStringLiteral("lblNomeFantasia"));
    lblTipoDocumento = new QLabel(this);
    lblTipoDocumento->setObjectName(QStringLiteral("lblTipoDocumento"));
    QFont titulo = lblNomeFantasia->font();
    titulo.setPointSize(titulo.pointSize() + 6);
    titulo.setBold(true);
    lblNomeFantasia->setFont(titulo);
    lblTipoDocumento->setFont(titulo);
    auto* btnMinimizar = Botao(QStringLiteral("btnMinimizar"), QStringLiteral("_"), this);
    auto* btnFechar = Botao(QStringLiteral("btnFecharTela"), QStringLiteral("X"), this);
    // Minimises every visible top-level window of the program, not only this one.
    connect(btnMinimizar, &QPushButton::clicked, this, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->showMinimized();
    });
    connect(btnFechar, &QPushButton::clicked, this, &TFrmPDV::Sair);
    auto* cabecalho = new QHBoxLayout;
    cabecalho->addWidget(lblNomeFantasia);
    cabecalho->addStretch();
    cabecalho->addWidget(lblTipoDocumento);
    cabecalho->addWidget(btnMinimizar);
    cabecalho->addWidget(btnFechar);

    EdtProdutoP = new QLineEdit(this);
    EdtProdutoP->setObjectName(QStringLiteral("EdtProdutoP"));
    // The same limit as TEntradaPDV::TamanhoMaximo, so the widget and the logic cut the text at
    // the same length.
    EdtProdutoP->setMaxLength(40);
    QFont grande = EdtProdutoP->font();
    grande.setPointSize(grande.pointSize() + 8);
    EdtProdutoP->setFont(grande);
    // Lets eventFilter see the field's key presses before the line edit inserts them as text.
    EdtProdutoP->installEventFilter(this);
    // Hidden mirrors of the logic's quantity and price fields; AtualizarTela writes them from
    // TEntradaPDV.
    EditQtde = new QLineEdit(QStringLiteral("1"), this);
    EditQtde->setObjectName(QStringLiteral("EditQtde"));
    EditQtde->hide();
    EditValorVenda = new QLineEdit(this);
    EditValorVenda->setObjectName(QStringLiteral("EditValorVenda"));
    EditValorVenda->hide();
    // textEdited fires only on user edits and not on setText, so AtualizarTela writing the field
    // back does not call TextoAlterado again.
    connect(EdtProdutoP, &QLineEdit::textEdited, this, &TFrmPDV::TextoAlterado);

    DBGridItens = grade(this, QStringLiteral("DBGridItens"));
    DBGridBuscaP = grade(this, QStringLiteral("DBGridBuscaP"));
    DBGridBuscaP->hide();
    // A double click makes the clicked row current in the search query, so AdicionarItem adds that
    // product, and then the screen is refreshed.
    connect(DBGridBuscaP, &QTableView::doubleClicked, this, [this] {
        FLogica->Modulo().QryPesqProd->setCurrentRow(DBGridBuscaP->currentIndex().row());
        FLogica->AdicionarItem();
        AtualizarTela();
    });

    auto* caixas = new QHBoxLayout;
    lblPreco = caixaValor(this, caixas, QStringLiteral("Preço"), QStringLiteral("lblPreco"));
    lblQtd = caixaValor(this, caixas, QStringLiteral("Qtd"), QStringLiteral("lblQtd"));
    lblTotalItem = caixaValor(this, caixas, QStringLiteral("Total do Item"), QStringLiteral("lblTotalItem"));
    lblTotal = caixaValor(this, caixas, QStringLiteral("Total "), QStringLiteral("lblTotal"));

    auto* centro = new QVBoxLayout;
    centro->addWidget(EdtProdutoP);
    centro->addWidget(DBGridBuscaP, 2);
    centro->addWidget(DBGridItens, 3);
    centro->addLayout(caixas);

    // Side menu.
    auto* menu = new QVBoxLayout;
    auto* btnNovaVenda = Botao(QStringLiteral("btnNovaVenda"), QStringLiteral("F3 - Nova Venda"), this);
    auto* btnVendedor = Botao(QStringLiteral("btnVendedor"), QStringLiteral("F2 - Vendedor"), this);
    auto* btnBuscaAvancada = Botao(QStringLiteral("btnBuscaAvancada"), QStringLiteral("F8 - Busca Avançada"), this);
    auto* btnImportar = Botao(QStringLiteral("btnImportar"), QStringLiteral("F12 - Importar"), this);
    auto* btnCancelarVenda = Botao(QStringLiteral("btnCancelarVenda"), QStringLiteral("F6 - Cancelar Venda"), this);
    auto* btnConcluirVenda = Botao(QStringLiteral("btnConcluirVenda"), QStringLiteral("F5 - Concluir Venda"), this);
    auto* btnSair = Botao(QStringLiteral("btnSair"), QStringLiteral("Sair"), this);
    btnCaixa = Botao(QStringLiteral("btnCaixa"), QStringLiteral("Caixa"), this);
    btnClientes = Botao(QStringLiteral("btnClientes"), QStringLiteral("Clientes"), this);
    btnProdutos = Botao(QStringLiteral("btnProdutos"), QStringLiteral("Produtos"), this);
    // Each group is a hidden framed panel with a vertical layout. noGrupo appends a button to it,
    // and MostrarGrupo shows one panel at a time.
    auto grupo = [this](const QString& nome) {
        auto* p = new QFrame(this);
        p->setObjectName(nome);
        p->setFrameShape(QFrame::StyledPanel);
        new QVBoxLayout(p);
        p->hide();
        return p;
    };
    pnlCaixa = grupo(QStringLiteral("pnlCaixa"));
    pnlClientes = grupo(QStringLiteral("pnlClientes"));
    pnlProdutos = grupo(QStringLiteral("pnlProdutos"));
    auto noGrupo = [this](QFrame* p, const QString& nome, const QString& texto) {
        QPushButton* b = Botao(nome, texto, p);
        p->layout()->addWidget(b);
        return b;
    };
    auto* btnAbrirFecharCaixa = noGrupo(pnlCaixa, QStringLiteral("btnAbrirFecharCaixa"), QStringLiteral("Abrir/Fechar Caixa | Shift+A"));
    auto* btnResumoCaixa = noGrupo(pnlCaixa, QStringLiteral("btnResumoCaixa"), QStringLiteral("Resumo Caixa | F7"));
    auto* btnSangria = noGrupo(pnlCaixa, QStringLiteral("btnSangria"), QStringLiteral("Sangria"));
    auto* btnSuprimento = noGrupo(pnlCaixa, QStringLiteral("btnSuprimento"), QStringLiteral("Suprimento | F10"));
    auto* btnGaveta = noGrupo(pnlCaixa, QStringLiteral("btnGaveta"), QStringLiteral("Abrir Gaveta"));
    auto* btnReimprimir = noGrupo(pnlCaixa, QStringLiteral("btnReimprimirNFCe"), QStringLiteral("Reimprimir NFCe | Shilf+I"));
    auto* btnInformarCPF = noGrupo(pnlClientes, QStringLiteral("btnInformarCPF"), QStringLiteral("Informar CPF | F9"));
    auto* btnCadClientes = noGrupo(pnlClientes, QStringLiteral("btnCadClientes"), QStringLiteral("Cad. Clientes | Shilf+C"));
    auto* btnReceberConta = noGrupo(pnlClientes, QStringLiteral("btnReceberConta"), QStringLiteral("Receber Conta | Shilf+R"));
    auto* btnDeletaItem = noGrupo(pnlProdutos, QStringLiteral("btnDeletaItem"), QStringLiteral("Deleta Item | F4"));
    auto* btnDeletaLeitor = noGrupo(pnlProdutos, QStringLiteral("btnDeletaLeitor"), QStringLiteral("Deleta P/ Leitor | F11"));
    auto* btnDescItem = noGrupo(pnlProdutos, QStringLiteral("btnDescItem"), QStringLiteral("Desc. Item | Shilf+D"));
    auto* btnBuscaPreco = noGrupo(pnlProdutos, QStringLiteral("btnBuscaPreco"), QStringLiteral("Busca Preço | Shilf+L"));
    // The menu column follows this order, each group panel placed right under the button that
    // opens it, with Sair pushed to the bottom by the stretch.
    for (QWidget* w : std::initializer_list<QWidget*>{btnNovaVenda, btnVendedor, btnBuscaAvancada, btnImportar, btnCancelarVenda,
                                                      btnConcluirVenda, btnCaixa, pnlCaixa, btnClientes, pnlClientes,
                                                      btnProdutos, pnlProdutos})
        menu->addWidget(w);
    menu->addStretch();
    menu->addWidget(btnSair);
    connect(btnCaixa, &QPushButton::clicked, this, [this] { MostrarGrupo(pnlCaixa); });
    connect(btnClientes, &QPushButton::clicked, this, [this] { MostrarGrupo(pnlClientes); });
    connect(btnProdutos, &QPushButton::clicked, this, [this] { MostrarGrupo(pnlProdutos); });
    connect(btnGaveta, &QPushButton::clicked, this, &TFrmPDV::AbrirGaveta);
    connect(btnSangria, &QPushButton::clicked, this, &TFrmPDV::Sangria);

    // Status bar.
    auto* status = new QHBoxLayout;
    // lblStatus takes stretch 3 and every other status label takes 1, so the status text gets the
    // widest share.
    for (auto [rotulo, nome] : {std::pair{&lblDataHora, "lblDataHora"}, {&lblStatus, "lblStatus"},
                                {&lblUsuario, "lblUsuario"}, {&lblCaixa, "lblCaixa"}, {&lblVendedor, "lblVendedor"}}) {
        *rotulo = new QLabel(this);
        (*rotulo)->setObjectName(QString::fromLatin1(nome));
        status->addWidget(*rotulo, *rotulo == lblStatus ? 3 : 1);
    }

    auto* corpo = new QHBoxLayout;
    corpo->addLayout(centro, 4);
    corpo->addLayout(menu, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cabecalho);
    layout->addLayout(corpo, 1);
    layout->addLayout(status);

    // The key map.
    Tecla(QStringLiteral("Vendedor"), QStringLiteral("F2 - Vendedor"), Qt::Key_F2, &TFrmPDV::SelecionarVendedor, btnVendedor);
    Tecla(QStringLiteral("NovaVenda"), QStringLiteral("F3 - Nova Venda"), Qt::Key_F3, &TFrmPDV::NovaVenda, btnNovaVenda);
    Tecla(QStringLiteral("ExcluirItem"), QStringLiteral("Deleta Item | F4"), Qt::Key_F4, &TFrmPDV::ExcluirItem, btnDeletaItem);
    Tecla(QStringLiteral("ConcluirVenda"), QStringLiteral("F5 - Concluir Venda"), Qt::Key_F5, &TFrmPDV::ConcluirVenda,
          btnConcluirVenda);
    Tecla(QStringLiteral("CancelarVenda"), QStringLiteral("F6 - Cancelar Venda"), Qt::Key_F6, &TFrmPDV::CancelarVenda,
          btnCancelarVenda);
    Tecla(QStringLiteral("ResumoCaixa"), QStringLiteral("Resumo Caixa | F7"), Qt::Key_F7, &TFrmPDV::ResumoCaixa, btnResumoCaixa);
    Tecla(QStringLiteral("BuscaAvancada"), QStringLiteral("F8 - Busca Avançada"), Qt::Key_F8, &TFrmPDV::BuscaAvancada,
          btnBuscaAvancada);
    Tecla(QStringLiteral("InformarCPF"), QStringLiteral("Informar CPF | F9"), Qt::Key_F9, &TFrmPDV::IdentificarCliente,
          btnInformarCPF);
    Tecla(QStringLiteral("Suprimento"), QStringLiteral("Suprimento | F10"), Qt::Key_F10, &TFrmPDV::Suprimento, btnSuprimento);
    Tecla(QStringLiteral("DeletaLeitor"), QStringLiteral("Deleta P/ Leitor | F11"), Qt::Key_F11, &TFrmPDV::RemoverPorLeitor,
          btnDeletaLeitor);
    Tecla(QStringLiteral("Importar"), QStringLiteral("F12 - Importar"), Qt::Key_F12, &TFrmPDV::ImportarPedido, btnImportar);
    Tecla(QStringLiteral("Sair"), QStringLiteral("Sair"), Qt::Key_Escape, &TFrmPDV::Sair, btnSair);
    Tecla(QStringLiteral("LimparEntrada"), QStringLiteral("Limpar"), Qt::Key_Delete, &TFrmPDV::LimparEntrada);
    Tecla(QStringLiteral("Caixa"), QStringLiteral("Abrir/Fechar Caixa | Shift+A"), Qt::SHIFT | Qt::Key_A, &TFrmPDV::Caixa,
          btnAbrirFecharCaixa);
    Tecla(QStringLiteral("CadClientes"), QStringLiteral("Cad. Clientes | Shilf+C"), Qt::SHIFT | Qt::Key_C,
          &TFrmPDV::CadastroClientes, btnCadClientes);
    Tecla(QStringLiteral("DescontoItem"), QStringLiteral("Desc. Item | Shilf+D"), Qt::SHIFT | Qt::Key_D,
          &TFrmPDV::DescontoItem, btnDescItem);
    Tecla(QStringLiteral("ReimprimirNFCe"), QStringLiteral("Reimprimir NFCe | Shilf+I"), Qt::SHIFT | Qt::Key_I,
          &TFrmPDV::ReimprimirNFCe, btnReimprimir);
    Tecla(QStringLiteral("BuscaPreco"), QStringLiteral("Busca Preço | Shilf+L"), Qt::SHIFT | Qt::Key_L, &TFrmPDV::BuscaPreco,
          btnBuscaPreco);
    Tecla(QStringLiteral("ReceberConta"), QStringLiteral("Receber Conta | Shilf+R"), Qt::SHIFT | Qt::Key_R,
          &TFrmPDV::ReceberConta, btnReceberConta);

    // Refreshes the date and time label every second once showEvent starts it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { lblDataHora->setText(TFrmPDVLogica::TextoTimer1()); });
    // Fires once, a second after the first show, to check the certificate's expiry.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setSingleShot(true);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, [this] { FLogica->VerificarVencimentoCertificado(); });
}

TFrmPDV::~TFrmPDV()
{
    // The NFC-e service is released first. The active pointer is cleared only while it still names
    // this screen, so a newer screen's registration stays.
    FNFCeService.reset();
    if (telaAtiva() == this)
        telaAtiva() = nullptr;
}

void TFrmPDV::FormCreate()
{
    // The base setup runs before the logic exists. If TFrmPDVLogica throws, the error is logged
    // and shown, FLogica stays null and the screen is never registered as active.
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, QStringLiteral("FrmPDV"));
    try {
        FLogica = std::make_unique<TFrmPDVLogica>(FDm);
    } catch (const std::exception& e) {
        // Without a company or a database the screen shows why and sells nothing.
        RegistrarErro(QStringLiteral("ERRO_FORM_CREATE"), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao inicializar o PDV"));
        return;
    }
    TFrmPDVLogica& l = *FLogica;
    ServicosPDV::TTelaVenda tela;
    // The service reaches the logic's table and NFC-e number only through these callbacks.
    tela.ReabrirTabela = [this] { FLogica->ReabrirTabela(); };
    tela.NumeroNFCe = [this] { return FLogica->mNumeroNFCe; };
    tela.DefinirNumeroNFCe = [this](int n) { FLogica->mNumeroNFCe = n; };
    FNFCeService = ServicosPDV::CriarServicoNFCe(l.Modulo(), tela);
    // The factory may return none; then no status or error callbacks are set, and the logic gets a
    // null ServicoNFCe. When it does return one, the pointer the logic holds is owned by
    // FNFCeService.
    if (FNFCeService) {
        FNFCeService->OnStatusChange = [this](const QString& t, bool erro) { ExibirStatusNFCe(t, erro); };
        FNFCeService->OnNFCeError = &TFrmPDV::ExibirErroNFCe;
    }
    l.ServicoNFCe = FNFCeService.get();
    l.Dialogos.Pagamento = [this](int venda) -> std::optional<TFrmPDVLogica::TPagamento> {
        TFrmPgtoPDV janela(FDm, this);
        // Lives on this frame for one modal run: closing must not free it.
        janela.setAttribute(Qt::WA_DeleteOnClose, false);
        janela.FormCreate();
        if (janela.Exibir(venda) != QDialog::Accepted)
            return std::nullopt;
        return TFrmPDVLogica::PagamentoDe(janela.Logica());
    };
    l.Dialogos.PesoManual = [this] { return TFrmInformarPesoManual::Executar(this); };
    l.Dialogos.NumeroItem = [this] { return TFrmExcluirItem::Executar(this); };
    l.Dialogos.Documento = [this] { return TFrmCPFCNPJ::Executar(this); };
    l.Dialogos.Desconto = [this](Currency pct, Currency total) { return TFrmDescontoVenda::Executar(this, pct, total); };
    l.Dialogos.Vendedor = [this](int atual) { return TFrmConsVendedor::Executar(FDm.DBConexao, atual, this); };
    l.Dialogos.PedidoProcurar = [this] {
        const auto linha = TFrmPesquisa::Executar(FDm.DBConexao, TFrmPDVLogica::ConfigPedidoProcurar(), this);
        // A search closed without a choice gives 0.
        return linha ? linha->Campo(QStringLiteral("CODIGO")).asInteger() : 0;
    };

    EditBuffer& itens = *l.Modulo().QryVendaItem;
    DBGridItens->setModel(&itens.model());
    // The column layout is applied again each time the items query opens, since it is set on the
    // model as opened.
    connect(&itens, &EditBuffer::opened, this, [this, &itens] {
        colunas(DBGridItens, itens.model(),
                {{"ITEM", "ITEM"}, {"CODIGOBARRA", "CÓDIGO"}, {"DESCRICAO", "DESCRIÇÃO"}, {"QUANTIDADE", "QTD"},
                 {"UND", "UND"}, {"VLR_UNIT", "VL. UNIT"}, {"VLR_TOTAL", "VL. TOTAL"}});
    });
    EditBuffer& lista = *l.Modulo().QryPesqProd;
    DBGridBuscaP->setModel(&lista.model());
    connect(&lista, &EditBuffer::opened, this, [this, &lista] {
        colunas(DBGridBuscaP, lista.model(),
                {{"REFERENCIA", "REFERÊNCIA"}, {"DESCRICAO", "DESCRIÇÃO"}, {"ESTOQUESALDO", "ESTOQUE"},
                 {"PRC_VENDA", "PREÇO"}});
    });
    // The trade name is shown only when a session exists and has a company selected.
    if (SessaoEmpresa && SessaoEmpresa->EmpresaSelecionada())
        lblNomeFantasia->setText(SessaoEmpresa->DadosEmpresa().NOME_FANTASIA);
    // The window takes the whole geometry of the screen it is on.
    if (const QScreen* monitor = screen())
        setGeometry(monitor->geometry());
    // Registered only after the logic, the service and the models are in place.
    telaAtiva() = this;
    AtualizarTela();
}

void TFrmPDV::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // Runs once per screen, only on a show the program itself makes, and only when the logic
    // exists. A window-system show, such as restoring from minimised, changes nothing.
    if (FExibido || AEvento->spontaneous() || !FLogica)
        return;
    FExibido = true;
    FLogica->AoExibir();
    setWindowTitle(FLogica->TextoTipoDocumento);
    lblDataHora->setText(TFrmPDVLogica::TextoTimer1());
    Timer1->start();
    Timer2->start();
    AtualizarTela();
}

// autoDefault off and NoFocus mean Enter in the product field never presses a button, and a click
// never takes the keyboard from the field.
QPushButton* TFrmPDV::Botao(const QString& ANome, const QString& ATexto, QWidget* APai)
{
    auto* b = new QPushButton(ATexto, APai);
    b->setObjectName(ANome);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

namespace {

// Marks a key's work as under way for its duration.
class TEmAcao
{
public:
    // Set for the object's lifetime. The destructor clears the flag even when the action throws,
    // so a failed key never leaves the screen locked.
    explicit TEmAcao(bool& aEmAcao) : FEmAcao(aEmAcao) { FEmAcao = true; }
    ~TEmAcao() { FEmAcao = false; }
    TEmAcao(const TEmAcao&) = delete;
    TEmAcao& operator=(const TEmAcao&) = delete;

private:
    bool& FEmAcao;
};

} // namespace

// Creates the action with a shortcut that fires only while the focus is in this screen or its
// children.
void TFrmPDV::Tecla(const QString& ANome, const QString& ATexto, const QKeySequence& ATecla, void (TFrmPDV::*AAcao)(),
                    QPushButton* ABotao)
{
    auto* acao = new QAction(ATexto, this);
    acao->setObjectName(QStringLiteral("ac") + ANome);
    acao->setShortcut(ATecla);
    acao->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acao);
    connect(acao, &QAction::triggered, this, [this, AAcao] {
        // No key works without the logic. A key pressed while another key's work is running is
        // dropped, not queued.
        if (!FLogica || FEmAcao)
            return;
        const TEmAcao emAcao(FEmAcao);
        try {
            (this->*AAcao)();
        } catch (const std::exception& e) {
            // Errors from any action are shown here under the title "PDV". Afterwards the screen
            // refreshes if the logic still exists and the keyboard goes back to the window.
            TSistemaMensagens::TratarErro(e, QStringLiteral("PDV"));
        }
        if (FLogica)
            AtualizarTela();
        RecuperarTeclado();
    });
    // A button click triggers the same action, so it gets the same busy guard and refresh.
    if (ABotao)
        connect(ABotao, &QPushButton::clicked, acao, &QAction::trigger);
    // The product field would take Shift and a letter as text: the screen sees those keys first.
    if (ATecla.count() == 1 && ATecla[0].keyboardModifiers() == Qt::ShiftModifier)
        FAtalhosShift.insert(ATecla[0].key(), acao);
}

void TFrmPDV::RecuperarTeclado() { WindowFocus::giveKeyboardBack(this); }

// Toggles one panel and hides the others. Example: with pnlClientes open, Caixa shows only
// pnlCaixa; with pnlCaixa already open, Caixa hides all three.
void TFrmPDV::MostrarGrupo(QFrame* AGrupo)
{
    const bool mostrar = !AGrupo->isVisible();
    for (QFrame* g : {pnlCaixa, pnlClientes, pnlProdutos})
        g->setVisible(false);
    AGrupo->setVisible(mostrar);
}

// Copies the logic's state into the widgets in one direction only; nothing here changes the sale.
void TFrmPDV::AtualizarTela()
{
    if (!FLogica)
        return;
    TFrmPDVLogica& l = *FLogica;
    const bool aberta = l.FVendaIniciada;
    EdtProdutoP->setEnabled(aberta);
    EdtProdutoP->setStyleSheet(aberta ? QStringLiteral("background: white;") : QStringLiteral("background: #d0d0d0;"));
    // setText only when the text differs, so the cursor is not moved to the end on every refresh.
    if (EdtProdutoP->text() != l.Entrada.EdtProdutoP)
        EdtProdutoP->setText(l.Entrada.EdtProdutoP);
    EditQtde->setText(l.Entrada.EditQtde);
    EditValorVenda->setText(l.Entrada.EditValorVenda);
    // The search list shows only with an open sale, something to search and the search query open.
    // Its selection follows the query's current row, or row 0 when there is none.
    DBGridBuscaP->setVisible(aberta && l.Entrada.ListaVisivel() && l.Modulo().QryPesqProd->isOpen());
    if (DBGridBuscaP->isVisible())
        DBGridBuscaP->selectRow(qMax(0, l.Modulo().QryPesqProd->currentRow()));
    EditBuffer& itens = *l.Modulo().QryVendaItem;
    // With the items query closed, the model is closed too, so the grid empties.
    if (!itens.isOpen())
        itens.model().close();
    else if (itens.hasCurrent())
        DBGridItens->selectRow(itens.currentRow());
    const TFrmPDVLogica::TTotais t = l.ExibirTotais();
    lblPreco->setText(t.Preco);
    lblQtd->setText(t.Quantidade);
    lblTotalItem->setText(t.TotalItem);
    lblTotal->setText(t.Total);
    lblStatus->setText(l.TextoStatus);
    lblUsuario->setText(l.TextoUsuario);
    lblCaixa->setText(l.TextoCaixa);
    lblVendedor->setText(l.TextoVendedor);
    lblTipoDocumento->setText(l.TextoTipoDocumento);
    // The focus goes back to the product field only for an open sale on a visible screen.
    if (aberta && isVisible())
        EdtProdutoP->setFocus();
}

bool TFrmPDV::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // Other objects, other events, or no logic: the base filter decides.
    if (AObjeto != EdtProdutoP || AEvento->type() != QEvent::KeyPress || !FLogica)
        return TfrmUniversal::eventFilter(AObjeto, AEvento);
    // While a key's work runs, every key press in the product field is swallowed.
    if (FEmAcao)
        return true;
    const auto* tecla = static_cast<QKeyEvent*>(AEvento);
    TFrmPDVLogica& l = *FLogica;
    // Shift with a mapped letter triggers the action itself, and its guard then applies. Without
    // this the field would type the capital letter.
    if (tecla->modifiers() == Qt::ShiftModifier && FAtalhosShift.contains(tecla->key())) {
        FAtalhosShift.value(tecla->key())->trigger();
        return true;
    }
    const TEmAcao emAcao(FEmAcao);
    bool tratada = true;
    try {
        switch (tecla->key()) {
        // After "*", "+", "-" or Delete the entry text is cleared, so the search list is filtered
        // again.
        case Qt::Key_Asterisk: l.InformarQuantidade(); l.FiltrarProdutos(); break;
        case Qt::Key_Plus: l.InformarPreco(); l.FiltrarProdutos(); break;
        case Qt::Key_Minus:
        case Qt::Key_Delete: l.LimparEntrada(); l.FiltrarProdutos(); break;
        case Qt::Key_Slash: l.Repesar(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: l.AdicionarItem(); break;
        case Qt::Key_Up: MoverNaLista(-1); break;
        case Qt::Key_Down: MoverNaLista(1); break;
        default: tratada = false;
        }
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("PDV"));
    }
    // Keys not handled above go on to the field, so ordinary characters are typed.
    if (!tratada)
        return TfrmUniversal::eventFilter(AObjeto, AEvento);
    AtualizarTela();
    // A weight typed in its dialog (Enter on a scale product, "/") hands the keyboard back, as the
    // keys of the screen's actions do.
    RecuperarTeclado();
    return true;
}

void TFrmPDV::MoverNaLista(int ADelta)
{
    EditBuffer& lista = *FLogica->Modulo().QryPesqProd;
    EditBuffer& itens = *FLogica->Modulo().QryVendaItem;
    // Arrow keys move in the search list when it is shown and open, otherwise in the sale's items.
    EditBuffer& alvo = DBGridBuscaP->isVisible() && lista.isOpen() ? lista : itens;
    if (alvo.isOpen() && !alvo.isEmpty())
        alvo.setCurrentRow(qBound(0, alvo.currentRow() + ADelta, alvo.rowCount() - 1));
    if (&alvo == &lista)
        DBGridBuscaP->selectRow(lista.currentRow());
}

void TFrmPDV::TextoAlterado(const QString& ATexto)
{
    try {
        FLogica->AlterarTexto(ATexto);
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao pesquisar produto"));
    }
    // The cursor is saved before the refresh and clamped to the new length, so typing in the
    // middle of the text keeps its place even when the logic shortens it.
    const int cursor = EdtProdutoP->cursorPosition();
    AtualizarTela();
    EdtProdutoP->setCursorPosition(qMin(cursor, EdtProdutoP->text().size()));
}

bool TFrmPDV::FormCloseQuery()
{
    // Without the logic there is no sale to guard, and the screen closes.
    if (!FLogica)
        return true;
    // Esc or the close box reaching the window itself while a key is at work (F5 concluding).
    if (FEmAcao)
        return false;
    try {
        // The logic may refuse to leave. A refusal or an error keeps the screen open; only a close
        // that passes both checks stops the timers.
        if (!FLogica->SairPDV())
            return false;
        FLogica->EncerrarVenda();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao sair do PDV"));
        return false;
    }
    Timer1->stop();
    Timer2->stop();
    return true;
}

void TFrmPDV::ExibirStatusNFCe(const QString& ATexto, bool AErro)
{
    // An error status is shown with the prefix "ERRO: ".
    lblStatus->setText(AErro ? QStringLiteral("ERRO: ") + ATexto : ATexto);
    TEventosJanela::Processar();
}

void TFrmPDV::ExibirErroNFCe(const QString& ATexto)
{
    TSistemaMensagens::Erro(QStringLiteral("Falha ao processar NFC-e: \r") + ATexto, QStringLiteral("Erro NFC-e"));
}

// --- The actions ------------------------------------------------------------------------------

void TFrmPDV::NovaVenda() { FLogica->NovaVenda(); }
void TFrmPDV::SelecionarVendedor() { FLogica->SelecionarVendedor(); }
void TFrmPDV::ExcluirItem() { FLogica->ExcluirItem(); }
void TFrmPDV::ConcluirVenda()
{
    try {
        // Catches its own errors under a title of its own, so Tecla's generic "PDV" handler never
        // sees them.
        FLogica->ConcluirVenda();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao concluir a venda"));
    }
}
void TFrmPDV::ResumoCaixa() { FLogica->ResumoCaixa(); }
void TFrmPDV::ImportarPedido() { FLogica->ImportarPedido(); }
void TFrmPDV::CancelarVenda() { FLogica->ConfirmarCancelamento(); }
void TFrmPDV::IdentificarCliente() { FLogica->IdentificarCliente(); }
void TFrmPDV::DescontoItem() { FLogica->DescontoItem(); }
void TFrmPDV::Sair()
{
    // Leaving is this key's own work: the screen may close.
    FEmAcao = false;
    close();
}

void TFrmPDV::LimparEntrada()
{
    FLogica->LimparEntrada();
    FLogica->FiltrarProdutos();
}

void TFrmPDV::BuscaAvancada()
{
    // Nothing happens without an open sale. With a payment begun the search is refused, and the
    // message tells the cashier to remove the payments first.
    if (!FLogica->FVendaIniciada)
        return;
    if (FLogica->FPagamentoIniciado) {
        TSistemaMensagens::Avisar(QStringLiteral("Exclua todos pagamentos realizados antes de cancelar item.\r\n\r\n"
                                                 "Dica: pressione F5 para abrir tela de pagamentos."),
                                  QStringLiteral("Pagamento já foi iniciado"));
        return;
    }
    TFrmPesqProdutoAvancado janela(FDm.DBConexao, this);
    // The product chosen is added by its id, never searched again by its description or reference.
    if (janela.exec() == QDialog::Accepted && janela.vCodigo.toInt() > 0)
        FLogica->AdicionarReferencia(janela.vReferencia, janela.vCodigo.toInt());
}

void TFrmPDV::Suprimento()
{
    // The register as it stands now: opened or closed here, or elsewhere, since the last check.
    FLogica->CheckTblMovimento();
    // The dialog opens only when the refreshed register state reads "ABERTO".
    FLogica->CheckCaixaAberto();
    if (FLogica->FSituacaoCaixa == u"ABERTO")
        TFrmSuprimento::Executar(this);
}

void TFrmPDV::Sangria()
{
    // Hides the menu groups first. Errors are shown here, and the movement is read again only when
    // the dialog reports success.
    for (QFrame* g : {pnlCaixa, pnlClientes, pnlProdutos})
        g->hide();
    try {
        FLogica->CheckTblMovimento();
        if (TFrmSangria::Executar(this))
            FLogica->CheckTblMovimento();
    } catch (const std::exception& e) {
        TSistemaMensagens::TratarErro(e, QStringLiteral("Erro ao processar sangria"));
    }
    AtualizarTela();
}

void TFrmPDV::RemoverPorLeitor()
{
    if (!FLogica->FVendaIniciada)
        return;
    // The dialog removes items through the logic's barcode callback, one code at a time.
    TFrmRemoveProduto janela([this](const QString& codigo) { return FLogica->RemoverPorCodigoBarras(codigo); }, this);
    janela.exec();
}

void TFrmPDV::Caixa()
{
    TFrmPDVLogica& l = *FLogica;
    // Nothing is done without an operator. The register state is refreshed before choosing between
    // the closing dialog (register open) and the opening dialog (register closed).
    if (!l.CheckOperador())
        return;
    l.CheckTblMovimento();
    l.CheckCaixaAberto();
    if (l.FSituacaoCaixa == u"ABERTO") {
        if (TFrmFechamentoCaixa::Executar(this))
            l.FSituacaoCaixa = QStringLiteral("FECHADO");
    } else if (TfrmAberturaCaixa::Executar(this)) {
        l.FSituacaoCaixa = QStringLiteral("ABERTO");
    }
    // Read again after either dialog, whatever it returned, so the status texts match the
    // register.
    l.CheckTblMovimento();
    l.GetInformacoes();
}

// These open other screens by name through ServicosPDV.
void TFrmPDV::CadastroClientes() { ServicosPDV::AbrirJanela(QStringLiteral("FrmCadClientes"), this); }
void TFrmPDV::ReimprimirNFCe() { ServicosPDV::AbrirJanela(QStringLiteral("FrmManutencaoNFCePDV"), this); }
void TFrmPDV::ReceberConta() { ServicosPDV::AbrirJanela(QStringLiteral("FrmContaReceber"), this); }

void TFrmPDV::BuscaPreco()
{
    TFrmBuscaPreco janela(FDm.DBConexao, this);
    janela.exec();
}

void TFrmPDV::AbrirGaveta()
{
    // Hides the menu groups before the logic opens the drawer.
    for (QFrame* g : {pnlCaixa, pnlClientes, pnlProdutos})
        g->hide();
    FLogica->AbrirGaveta();
}

void TFrmPDV::done(int AResultado)
{
    // Any close request that reaches the window while a key's work runs is ignored, so an action
    // is never cut short by the screen closing under it.
    if (FEmAcao)
        return;
    TfrmUniversal::done(AResultado);
}
