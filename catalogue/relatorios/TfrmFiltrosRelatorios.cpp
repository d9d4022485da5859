#include "catalogue/relatorios/TfrmFiltrosRelatorios.h"

#include <exception>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "catalogue/relatorios/TRelatoriosEstoque.h"
#include "core/TEventosJanela.h"
#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TdmConexao.h"
#include "platform/money/Clock.h"

namespace {

// Sets the object name and hands back the same pointer, so a widget can be created, named and
// stored in a member in one expression, as the addRow calls below do.
template <class T>
T* Nomear(T* AWidget, const QString& ANome)
{
    AWidget->setObjectName(ANome);
    return AWidget;
}

// AInicial is applied with setCurrentText; on a non-editable combo this selects only an item with
// exactly that text, and otherwise the first item stays selected. An empty AInicial also leaves
// index 0 selected.
QComboBox* Lista(QWidget* APai, const QString& ANome, const QStringList& AItens, const QString& AInicial = QString())
{
    auto* c = Nomear(new QComboBox(APai), ANome);
    c->addItems(AItens);
    if (!AInicial.isEmpty())
        c->setCurrentText(AInicial);
    return c;
}

QDateEdit* Data(QWidget* APai, const QString& ANome, const QDate& AValor)
{
    auto* d = Nomear(new QDateEdit(AValor, APai), ANome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// The validator accepts from zero to nine digits, so the text is either empty or at most
// 999999999, which fits in an int; Inteiro therefore never overflows on typed input and turns an
// empty field into 0.
QLineEdit* Digitos(QWidget* APai, const QString& ANome, const QString& AValor = QString())
{
    auto* e = Nomear(new QLineEdit(AValor, APai), ANome);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    return e;
}

TEscolhaLista Escolha(const QComboBox* ALista)
{
    return TEscolhaLista{ALista->currentIndex(), ALista->currentText()};
}

} // namespace

TfrmFiltrosRelatorios::TfrmFiltrosRelatorios(QWidget* AOwner)
    : TfrmUniversal(AOwner), FLogica(dmConexao ? &dmConexao->DBConexao : nullptr)
{
    setObjectName(QStringLiteral("frmFiltrosRelatorios"));
    setWindowTitle(QStringLiteral("Relatórios de Estoque"));
    CriarPaginas();
}

// Only runs when no code has been set yet, so a code configured earlier is kept.
void TfrmFiltrosRelatorios::AposConfigurar()
{
    // Rights are kept under the component name; a filter window is centred and of fixed kind.
    if (CodigoFuncionalidade().isEmpty())
        Inicializar(TTipoFormulario::tfProcesso, objectName());
}

// Clearing the flag makes the new connection's lists load: at once when the window is already on
// screen, otherwise at its next show.
void TfrmFiltrosRelatorios::DefinirConexao(Connection* AConnection)
{
    FLogica.DefinirConexao(AConnection);
    FListasPreenchidas = false;
    if (isVisible())
        PreencherListas();
}

// The lists load lazily on the first show; when loading fails or there is no connection the flag
// stays false and the next show tries again.
void TfrmFiltrosRelatorios::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    if (!FListasPreenchidas)
        PreencherListas();
}

// Every field starts from TFiltrosRelatorios::Iniciais for today's date as the program's clock
// gives it.
void TfrmFiltrosRelatorios::CriarPaginas()
{
    const TFiltrosRelatorios iniciais = TFiltrosRelatorios::Iniciais(Clock::today());
    const QStringList todos{QStringLiteral("TODOS")};
    const QStringList tipos = TfrmFiltrosRelatoriosLogica::TiposMovimentacao();

    pgcRelatorios = Nomear(new QTabWidget(this), QStringLiteral("pgcRelatorios"));
    // Builds one page and returns its widget with its form layout. numero is the tab count after
    // addTab, so the first page is 1; that is the page number GerarRelatorio and Exportar expect
    // and, minus one, the index in btnGerar, btnPDF and btnExcel.
    const auto pagina = [this](const QString& ANome, const QString& ATitulo) {
        auto* p = Nomear(new QWidget(pgcRelatorios), ANome);
        pgcRelatorios->addTab(p, ATitulo);
        auto* campos = new QFormLayout;
        auto* vertical = new QVBoxLayout(p);
        vertical->addLayout(campos);
        vertical->addStretch();
        const int numero = pgcRelatorios->count();
        auto* botoes = new QHBoxLayout;
        btnGerar.append(Nomear(new QPushButton(QStringLiteral("&Gerar Relatório"), p),
                               QStringLiteral("btnGerar%1").arg(numero)));
        btnPDF.append(Nomear(new QPushButton(QStringLiteral("Exportar &PDF"), p), QStringLiteral("btnPDF%1").arg(numero)));
        btnExcel.append(Nomear(new QPushButton(QStringLiteral("Exportar &Excel"), p),
                               QStringLiteral("btnExcel%1").arg(numero)));
        botoes->addStretch();
        for (QPushButton* b : {btnGerar.last(), btnPDF.last(), btnExcel.last()}) {
            // With autoDefault off, pressing Enter in a field does not trigger one of these
            // buttons and so does not start a report or an export.
            b->setAutoDefault(false);
            botoes->addWidget(b);
        }
        vertical->addLayout(botoes);
        // numero is captured by value, so each button keeps the number of the page it was created
        // on.
        connect(btnGerar.last(), &QPushButton::clicked, this, [this, numero] { GerarRelatorio(numero); });
        connect(btnPDF.last(), &QPushButton::clicked, this, [this, numero] { Exportar(numero, true); });
        connect(btnExcel.last(), &QPushButton::clicked, this, [this, numero] { Exportar(numero, false); });
        return std::pair<QWidget*, QFormLayout*>{p, campos};
    };

    // Each field is assigned to its member inside addRow, which is where LerFiltros later reads
    // it.
    auto [p1, f1] = pagina(QStringLiteral("tsPosicao"), QStringLiteral("1. Posição de Estoque"));
    f1->addRow(QStringLiteral("Data de Referência:"), edtDataReferencia = Data(p1, QStringLiteral("edtDataReferencia"), iniciais.DataReferencia));
    f1->addRow(QStringLiteral("Grupo:"), cbxGrupo1 = Lista(p1, QStringLiteral("cbxGrupo1"), todos));
    f1->addRow(QStringLiteral("SubGrupo:"), cbxSubGrupo1 = Lista(p1, QStringLiteral("cbxSubGrupo1"), todos));
    f1->addRow(QStringLiteral("Fornecedor:"), cbxFornecedor = Lista(p1, QStringLiteral("cbxFornecedor"), todos));
    f1->addRow(QStringLiteral("Local Estoque:"), edtLocal1 = Nomear(new QLineEdit(p1), QStringLiteral("edtLocal1")));
    f1->addRow(QStringLiteral("Ativo?"), cbxAtivo = Lista(p1, QStringLiteral("cbxAtivo"),
                                                         {QStringLiteral("NAO"), QStringLiteral("SIM"), QStringLiteral("TODOS")},
                                                         iniciais.Ativo1));
    f1->addRow(QStringLiteral("Ordenar por:"),
               cbxOrdenacao1 = Lista(p1, QStringLiteral("cbxOrdenacao1"),
                                     {QStringLiteral("DESCRICAO"), QStringLiteral("REFERENCIA"), QStringLiteral("ESTOQUE")},
                                     iniciais.Ordenacao1));

    auto [p2, f2] = pagina(QStringLiteral("tsMovimentacao"), QStringLiteral("2. Movimentação"));
    f2->addRow(QStringLiteral("Data Inicial:"), edtDataIni2 = Data(p2, QStringLiteral("edtDataIni2"), iniciais.DataIni2));
    f2->addRow(QStringLiteral("Data Final:"), edtDataFim2 = Data(p2, QStringLiteral("edtDataFim2"), iniciais.DataFim2));
    f2->addRow(QStringLiteral("Código Produto:"), edtProduto2 = Digitos(p2, QStringLiteral("edtProduto2")));
    // Pages 2 and 7 share the same type names, which CodigoTipo turns into the one-letter codes.
    f2->addRow(QStringLiteral("Tipo Movimentação:"), cbxTipo2 = Lista(p2, QStringLiteral("cbxTipo2"), tipos));
    f2->addRow(QStringLiteral("SubTipo Movimentação:"),
               cbxSubTipo2 = Lista(p2, QStringLiteral("cbxSubTipo2"), TfrmFiltrosRelatoriosLogica::SubTiposMovimentacao()));
    f2->addRow(QStringLiteral("Código Usuário:"), edtUsuario2 = Digitos(p2, QStringLiteral("edtUsuario2")));
    f2->addRow(QStringLiteral("Local Estoque:"), edtLocal2 = Nomear(new QLineEdit(p2), QStringLiteral("edtLocal2")));

    auto [p3, f3] = pagina(QStringLiteral("tsEstoqueMinimo"), QStringLiteral("3. Estoque Mínimo"));
    f3->addRow(QStringLiteral("Grupo:"), cbxGrupo3 = Lista(p3, QStringLiteral("cbxGrupo3"), todos));
    f3->addRow(QStringLiteral("SubGrupo:"), cbxSubGrupo3 = Lista(p3, QStringLiteral("cbxSubGrupo3"), todos));
    chkIncluirZerados = Nomear(new QCheckBox(QStringLiteral("Incluir Produtos Zerados"), p3), QStringLiteral("chkIncluirZerados"));
    chkIncluirZerados->setChecked(iniciais.IncluirZerados3);
    f3->addRow(chkIncluirZerados);
    f3->addRow(QStringLiteral("Ordenar por:"),
               cbxOrdenacao3 = Lista(p3, QStringLiteral("cbxOrdenacao3"),
                                     {QStringLiteral("ESTOQUE"), QStringLiteral("DESCRICAO"), QStringLiteral("STATUS")},
                                     iniciais.Ordenacao3));

    auto [p4, f4] = pagina(QStringLiteral("tsInventario"), QStringLiteral("4. Inventário"));
    f4->addRow(QStringLiteral("Grupo:"), cbxGrupo4 = Lista(p4, QStringLiteral("cbxGrupo4"), todos));
    f4->addRow(QStringLiteral("SubGrupo:"), cbxSubGrupo4 = Lista(p4, QStringLiteral("cbxSubGrupo4"), todos));
    f4->addRow(QStringLiteral("Local Estoque:"), edtLocal4 = Nomear(new QLineEdit(p4), QStringLiteral("edtLocal4")));
    chkSomenteComEstoque = Nomear(new QCheckBox(QStringLiteral("Somente Produtos com Estoque"), p4),
                                  QStringLiteral("chkSomenteComEstoque"));
    chkSomenteComEstoque->setChecked(iniciais.SomenteComEstoque4);
    f4->addRow(chkSomenteComEstoque);

    auto [p5, f5] = pagina(QStringLiteral("tsCurvaABC"), QStringLiteral("5. Curva ABC"));
    f5->addRow(QStringLiteral("Data Inicial:"), edtDataIni5 = Data(p5, QStringLiteral("edtDataIni5"), iniciais.DataIni5));
    f5->addRow(QStringLiteral("Data Final:"), edtDataFim5 = Data(p5, QStringLiteral("edtDataFim5"), iniciais.DataFim5));
    f5->addRow(QStringLiteral("Grupo:"), cbxGrupo5 = Lista(p5, QStringLiteral("cbxGrupo5"), todos));
    f5->addRow(QStringLiteral("Tipo de Análise:"),
               cbxTipoAnalise = Lista(p5, QStringLiteral("cbxTipoAnalise"), {QStringLiteral("VALOR"), QStringLiteral("QUANTIDADE")},
                                      iniciais.TipoAnalise5));

    auto [p6, f6] = pagina(QStringLiteral("tsProdutosZerados"), QStringLiteral("6. Produtos Zerados"));
    f6->addRow(QStringLiteral("Grupo:"), cbxGrupo6 = Lista(p6, QStringLiteral("cbxGrupo6"), todos));
    f6->addRow(QStringLiteral("SubGrupo:"), cbxSubGrupo6 = Lista(p6, QStringLiteral("cbxSubGrupo6"), todos));
    chkIncluirInativos = Nomear(new QCheckBox(QStringLiteral("Incluir Produtos Inativos"), p6), QStringLiteral("chkIncluirInativos"));
    chkIncluirInativos->setChecked(iniciais.IncluirInativos6);
    f6->addRow(chkIncluirInativos);
    // The days field accepts digits only; an empty field reaches the report as 0, which applies no
    // days filter.
    f6->addRow(QStringLiteral("Dias sem Movimentação (>):"), edtDias6 = Digitos(p6, QStringLiteral("edtDias6"), iniciais.Dias6));

    auto [p7, f7] = pagina(QStringLiteral("tsHistorico"), QStringLiteral("7. Histórico de Produto"));
    auto* produto = new QHBoxLayout;
    produto->addWidget(edtProduto7 = Digitos(p7, QStringLiteral("edtProduto7")));
    btnBuscar = Nomear(new QPushButton(QStringLiteral("&Buscar"), p7), QStringLiteral("btnBuscar"));
    btnBuscar->setAutoDefault(false);
    produto->addWidget(btnBuscar);
    f7->addRow(QStringLiteral("Código Produto:"), produto);
    f7->addRow(QStringLiteral("Data Inicial:"), edtDataIni7 = Data(p7, QStringLiteral("edtDataIni7"), iniciais.DataIni7));
    f7->addRow(QStringLiteral("Data Final:"), edtDataFim7 = Data(p7, QStringLiteral("edtDataFim7"), iniciais.DataFim7));
    f7->addRow(QStringLiteral("Tipo Movimentação:"), cbxTipo7 = Lista(p7, QStringLiteral("cbxTipo7"), tipos));
    // Buscar only shows the description found for the typed code; it changes no field.
    connect(btnBuscar, &QPushButton::clicked, this, &TfrmFiltrosRelatorios::btnBuscarClick);

    // The 0 to 100 range matches the progress steps (10, 30, 60, 80 and 100) the report object
    // reports.
    pbProgresso = Nomear(new QProgressBar(this), QStringLiteral("pbProgresso"));
    pbProgresso->setRange(0, 100);
    pbProgresso->setValue(0);
    btnFechar = Nomear(new QPushButton(QStringLiteral("&Fechar"), this), QStringLiteral("btnFechar"));
    btnFechar->setAutoDefault(false);
    connect(btnFechar, &QPushButton::clicked, this, &TfrmUniversal::actSairExecute);
    auto* barra = new QHBoxLayout;
    barra->addWidget(pbProgresso, 1);
    barra->addWidget(btnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcRelatorios, 1);
    layout->addLayout(barra);
    resize(560, 420);
}

void TfrmFiltrosRelatorios::PreencherListas()
{
    if (!FLogica.Conexao())
        return;
    try {
        const QStringList grupos = FLogica.Grupos();
        const QStringList fornecedores = FLogica.Fornecedores();
        for (QComboBox* lista : {cbxGrupo1, cbxGrupo3, cbxGrupo4, cbxGrupo5, cbxGrupo6}) {
            lista->clear();
            lista->addItems(grupos);
            lista->setCurrentIndex(0);
        }
        cbxFornecedor->clear();
        cbxFornecedor->addItems(fornecedores);
        cbxFornecedor->setCurrentIndex(0);
        FListasPreenchidas = true;
    } catch (const std::exception& e) {
        // The error is logged and shown; FListasPreenchidas stays false, so the lists are read
        // again on the next show.
        RegistrarErro(QStringLiteral("ERRO_CARREGAR_LISTAS"), TClassificacaoErro::Mensagem(e));
        ExibirMensagem(QStringLiteral("Erro ao carregar os filtros: ") + TClassificacaoErro::Mensagem(e),
                       QStringLiteral("ERRO"));
    }
}

// Group, subgroup and supplier combos are read as index plus text for FiltroDaLista; the other
// combos only as text, which Gerar and CodigoTipo match by value.
TFiltrosRelatorios TfrmFiltrosRelatorios::LerFiltros() const
{
    TFiltrosRelatorios f;
    f.DataReferencia = edtDataReferencia->date();
    f.Grupo1 = Escolha(cbxGrupo1);
    f.SubGrupo1 = Escolha(cbxSubGrupo1);
    f.Fornecedor1 = Escolha(cbxFornecedor);
    f.Local1 = edtLocal1->text();
    f.Ativo1 = cbxAtivo->currentText();
    f.Ordenacao1 = cbxOrdenacao1->currentText();
    f.DataIni2 = edtDataIni2->date();
    f.DataFim2 = edtDataFim2->date();
    f.Produto2 = edtProduto2->text();
    f.Tipo2 = cbxTipo2->currentText();
    f.SubTipo2 = cbxSubTipo2->currentText();
    f.Usuario2 = edtUsuario2->text();
    f.Local2 = edtLocal2->text();
    f.Grupo3 = Escolha(cbxGrupo3);
    f.SubGrupo3 = Escolha(cbxSubGrupo3);
    f.IncluirZerados3 = chkIncluirZerados->isChecked();
    f.Ordenacao3 = cbxOrdenacao3->currentText();
    f.Grupo4 = Escolha(cbxGrupo4);
    f.SubGrupo4 = Escolha(cbxSubGrupo4);
    f.Local4 = edtLocal4->text();
    f.SomenteComEstoque4 = chkSomenteComEstoque->isChecked();
    f.DataIni5 = edtDataIni5->date();
    f.DataFim5 = edtDataFim5->date();
    f.Grupo5 = Escolha(cbxGrupo5);
    f.TipoAnalise5 = cbxTipoAnalise->currentText();
    f.Grupo6 = Escolha(cbxGrupo6);
    f.SubGrupo6 = Escolha(cbxSubGrupo6);
    f.IncluirInativos6 = chkIncluirInativos->isChecked();
    f.Dias6 = edtDias6->text();
    f.Produto7 = edtProduto7->text();
    f.DataIni7 = edtDataIni7->date();
    f.DataFim7 = edtDataFim7->date();
    f.Tipo7 = cbxTipo7->currentText();
    return f;
}

// When a check fails, Verificar has already shown its message and nothing has been disabled yet;
// for a missing product the cursor goes to the product field of page 7.
void TfrmFiltrosRelatorios::ExecutarPagina(int APagina, const std::function<void(TRelatoriosEstoque&)>& ADepois)
{
    const TFiltrosRelatorios filtros = LerFiltros();
    const auto verificacao = FLogica.Verificar(APagina, filtros);
    if (verificacao != TfrmFiltrosRelatoriosLogica::TVerificacao::Aprovado) {
        if (verificacao == TfrmFiltrosRelatoriosLogica::TVerificacao::SemProduto)
            edtProduto7->setFocus();
        return;
    }
    // The flag is set before anything else because the progress callback processes window events
    // during the run: clicks delivered then are ignored by GerarRelatorio and Exportar, and
    // FormCloseQuery refuses to close.
    FEmExecucao = true;
    // Buscar and Fechar are disabled together with every page's three buttons, not just those of
    // the running page.
    QList<QPushButton*> botoes = btnGerar + btnPDF + btnExcel;
    botoes << btnBuscar << btnFechar;
    for (QPushButton* b : botoes)
        b->setEnabled(false);
    pbProgresso->setValue(0);
    try {
        // The reports are those of the company the session works in.
        const int empresa = SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
        // The connection is not null here, since Verificar approves only when one is set. The
        // callback moves the bar and processes events so the window repaints between steps.
        TRelatoriosEstoque relatorio(*FLogica.Conexao(), empresa, [this](int APosicao) {
            pbProgresso->setValue(APosicao);
            TEventosJanela::Processar();
        });
        // Gerar picks the report by page number; ADepois runs only if Gerar returned without
        // throwing, so an export happens only after its report has been built.
        TfrmFiltrosRelatoriosLogica::Gerar(APagina, filtros, relatorio);
        if (ADepois)
            ADepois(relatorio);
    } catch (const std::exception& e) {
        // The report has shown its message; the failure is logged here and goes no further.
        RegistrarErro(QStringLiteral("ERRO_RELATORIO_ESTOQUE"), TClassificacaoErro::Mensagem(e));
    }
    // Reached after both a normal run and a caught std::exception, so the buttons come back and
    // the flag clears either way.
    for (QPushButton* b : botoes)
        b->setEnabled(true);
    FEmExecucao = false;
}

// Ignored while a run is in progress, since events processed during the run can still deliver this
// click.
void TfrmFiltrosRelatorios::GerarRelatorio(int APagina)
{
    if (!FEmExecucao)
        ExecutarPagina(APagina, {});
}

// The file is chosen before the report runs, so cancelling the dialog leaves the current state
// unchanged and costs no query.
void TfrmFiltrosRelatorios::Exportar(int APagina, bool APdf)
{
    if (FEmExecucao)
        return;
    const QString arquivo = EscolherArquivo(APagina, APdf);
    if (arquivo.isEmpty())
        return;
    // The page's report is made (and shown) first, then written by the same object.
    ExecutarPagina(APagina, [&](TRelatoriosEstoque& ARelatorio) {
        if (APdf)
            ARelatorio.ExportarPDF(arquivo);
        else
            ARelatorio.ExportarExcel(arquivo);
    });
}

// Uses Qt's own save dialog, starting in the home directory with the name NomeProposto gives, for
// example "CurvaABC_" plus today's date as yyyyMMdd plus ".xlsx"; the default suffix is added when
// the user types a name without one. Returns an empty string on cancel, and value(0) also gives an
// empty string when no file is selected.
QString TfrmFiltrosRelatorios::EscolherArquivo(int APagina, bool APdf)
{
    QFileDialog dialogo(this, APdf ? QStringLiteral("Exportar PDF") : QStringLiteral("Exportar Excel"));
    dialogo.setObjectName(QStringLiteral("dlgSalvarRelatorio"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setNameFilter(APdf ? QStringLiteral("PDF Files (*.pdf)") : QStringLiteral("Excel Files (*.xlsx)"));
    dialogo.setDefaultSuffix(APdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
    dialogo.setDirectory(QDir::homePath());
    dialogo.selectFile(TfrmFiltrosRelatoriosLogica::NomeProposto(APagina, APdf, Clock::today()));
    if (dialogo.exec() != QDialog::Accepted)
        return QString();
    return dialogo.selectedFiles().value(0);
}

// Buscar shows its own result message, so the returned text is not needed here; only a failing
// query reaches the handler, which logs it and shows it with its prefix.
void TfrmFiltrosRelatorios::btnBuscarClick()
{
    try {
        (void)FLogica.Buscar(edtProduto7->text());
    } catch (const std::exception& e) {
        RegistrarErro(QStringLiteral("ERRO_BUSCAR_PRODUTO"), TClassificacaoErro::Mensagem(e));
        ExibirMensagem(QStringLiteral("Erro ao buscar produto: ") + TClassificacaoErro::Mensagem(e), QStringLiteral("ERRO"));
    }
}
