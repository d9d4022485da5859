/*
 * A window that imports an IBPTax CSV file into CAD_IBPT and browses the result. The path is typed
 * or picked with the file dialog, and Atualizar hands it trimmed to FImportacao. The import's
 * callbacks write error lines into the Erros tab, show the file's header in the labels and process
 * window events while it runs. After a successful import the item count is shown and the grid is
 * read again. The grid lists the CAD_IBPT rows whose ID contains the searched text.
 */
#include "catalogue/ncm/TFrmAtualizarIBPT.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "catalogue/cadastro/TGradeBuffer.h"
#include "core/TEventosJanela.h"
#include "core/TdmConexao.h"
#include "platform/db/EditBuffer.h"
#include "platform/ui/MessagePresenter.h"

TFrmAtualizarIBPT::TFrmAtualizarIBPT(QWidget* AOwner)
    : TfrmUniversal(AOwner), FImportacao(ConexaoDoPrograma())
{
    setObjectName(QStringLiteral("FrmAtualizarIBPT"));
    setWindowTitle(QStringLiteral("Atualizar IBPT"));
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Caminho do Arquivo"), this), 0, 0);
    edtArquivo = new QLineEdit(this);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    topo->addWidget(edtArquivo, 1, 0);
    btnArquivo = new QPushButton(QStringLiteral("..."), this);
    btnArquivo->setObjectName(QStringLiteral("btnArquivo"));
    topo->addWidget(btnArquivo, 1, 1);
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    topo->addWidget(btnAtualizar, 1, 2);
    lblVersao = new QLabel(QStringLiteral("Versão:"), this);
    lblVersao->setObjectName(QStringLiteral("lblVersao"));
    lblVigencia = new QLabel(QStringLiteral("Vigência: "), this);
    lblVigencia->setObjectName(QStringLiteral("lblVigencia"));
    lblChave = new QLabel(QStringLiteral("Chave: "), this);
    lblChave->setObjectName(QStringLiteral("lblChave"));
    lblFonte = new QLabel(QStringLiteral("Fonte:"), this);
    lblFonte->setObjectName(QStringLiteral("lblFonte"));
    lblQuantidade = new QLabel(QStringLiteral("Quantidade de itens: "), this);
    lblQuantidade->setObjectName(QStringLiteral("lblQuantidade"));
    auto* rotulos = new QHBoxLayout;
    // The five header labels sit in one row spanning all three grid columns under the path, the
    // file button and Atualizar.
    for (QLabel* l : {lblVersao, lblVigencia, lblChave, lblFonte, lblQuantidade})
        rotulos->addWidget(l);
    topo->addLayout(rotulos, 2, 0, 1, 3);
    layout->addLayout(topo);

    pgcPrincipal = new QTabWidget(this);
    pgcPrincipal->setObjectName(QStringLiteral("pgcPrincipal"));
    auto* dados = new QWidget(pgcPrincipal);
    dados->setObjectName(QStringLiteral("tsDados"));
    auto* ld = new QVBoxLayout(dados);
    auto* busca = new QHBoxLayout;
    edtPesquisa = new QLineEdit(dados);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    edtPesquisa->setPlaceholderText(QStringLiteral("Digite aqui o NCM"));
    btnPesquisa = new QPushButton(QStringLiteral("Pesquisar"), dados);
    btnPesquisa->setObjectName(QStringLiteral("btnPesquisa"));
    busca->addWidget(edtPesquisa);
    busca->addWidget(btnPesquisa);
    ld->addLayout(busca);
    grdDados = new QTableView(dados);
    grdDados->setObjectName(QStringLiteral("grdDados"));
    ld->addWidget(grdDados);
    pgcPrincipal->addTab(dados, QStringLiteral("Dados importados"));
    // Read-only, so the import's error callback is the only thing that writes to it.
    memErros = new QPlainTextEdit(pgcPrincipal);
    memErros->setObjectName(QStringLiteral("memErros"));
    memErros->setReadOnly(true);
    pgcPrincipal->addTab(memErros, QStringLiteral("Erros"));
    layout->addWidget(pgcPrincipal);

    btnSair = new QPushButton(QStringLiteral("Esc | Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    // Sair is kept from being an auto-default button, so pressing Enter is not routed to it.
    btnSair->setAutoDefault(false);
    layout->addWidget(btnSair, 0, Qt::AlignRight);

    QryIBPT = new EditBuffer(ConexaoDoPrograma(), this);
    // Matches the searched text anywhere in the ID, ignoring case; Pesquisar wraps :PROCURAR in %
    // signs.
    QryIBPT->setSql(QStringLiteral("SELECT * FROM CAD_IBPT WHERE UPPER(ID) LIKE UPPER(:PROCURAR) ORDER BY 1"));
    // Each column entry gives the buffer field, its grid title and its width.
    auto* grade = new TGradeBuffer(grdDados, QryIBPT);
    grade->DefinirColunas({{QStringLiteral("ID"), QStringLiteral("NCM"), 90},
                           {QStringLiteral("EXTIPI"), QStringLiteral("EX"), 40},
                           {QStringLiteral("TIPO"), QStringLiteral("Tipo"), 40},
                           {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 360},
                           {QStringLiteral("ALIQ_NACIONAL"), QStringLiteral("Nacional"), 80},
                           {QStringLiteral("ALIQ_IMPORTADO"), QStringLiteral("Importado"), 80},
                           {QStringLiteral("ALIQ_ESTADUAL"), QStringLiteral("Estadual"), 80},
                           {QStringLiteral("ALIQ_MUNICIPAL"), QStringLiteral("Municipal"), 80}});

    connect(btnArquivo, &QPushButton::clicked, this, &TFrmAtualizarIBPT::btnArquivoClick);
    connect(btnAtualizar, &QPushButton::clicked, this, &TFrmAtualizarIBPT::btnAtualizarClick);
    connect(btnPesquisa, &QPushButton::clicked, this, &TFrmAtualizarIBPT::Pesquisar);
    // The search runs on every keystroke as well as on the button; Enter leaves the text unchanged
    // and simply reads the same pattern again.
    connect(edtPesquisa, &QLineEdit::textChanged, this, &TFrmAtualizarIBPT::Pesquisar);
    connect(edtPesquisa, &QLineEdit::returnPressed, this, &TFrmAtualizarIBPT::Pesquisar);
    connect(btnSair, &QPushButton::clicked, this, &TFrmAtualizarIBPT::btnSairClick);

    // Each error line is appended as it is reported; repainting stays off during the import and
    // resumes once it ends.
    FImportacao.SetOnErro([this](const QString& ALinha) { memErros->appendPlainText(ALinha); });
    FImportacao.SetOnCabecalho([this](const QString& AVersao, const QString& AVigencia, const QString& AChave,
                                      const QString& AFonte) {
        lblVersao->setText(QStringLiteral("Versão: ") + AVersao);
        lblVigencia->setText(QStringLiteral("Vigência: ") + AVigencia);
        lblChave->setText(QStringLiteral("Chave: ") + AChave);
        lblFonte->setText(QStringLiteral("Fonte: ") + AFonte);
    });
    // Processing events keeps the window responsive during a long import; the Executando check and
    // the disabled Atualizar button stop a nested import from starting meanwhile.
    FImportacao.SetOnProgresso([](int) { TEventosJanela::Processar(); });
}

void TFrmAtualizarIBPT::FormCreate()
{
    TfrmUniversal::FormCreate();
    Inicializar(TTipoFormulario::tfProcesso, objectName());
    // The window always opens on the "Dados importados" tab.
    pgcPrincipal->setCurrentIndex(0);
}

void TFrmAtualizarIBPT::btnArquivoClick()
{
    const QString nome = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir arquivo"), QString(),
                                                      QStringLiteral("Tabela IBPTax (*.csv)"));
    // Cancelling the dialog gives an empty name, shows "Arquivo Inválido!" and keeps whatever path
    // was already in the edit.
    if (nome.isEmpty()) {
        MessagePresenter::current().showStandardBox(StandardBox::Information, QString(),
                                                    QStringLiteral("Arquivo Inválido!"), StandardButtons::Ok);
        return;
    }
    edtArquivo->setText(nome);
}

void TFrmAtualizarIBPT::btnAtualizarClick()
{
    // Guards against a click delivered through events processed during a running import.
    if (FImportacao.Executando())
        return;
    memErros->clear();
    // Cleared first so the tab only shows this run's errors; repainting is switched off so many
    // appended lines are not drawn one by one.
    memErros->setUpdatesEnabled(false);
    btnAtualizar->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = FImportacao.Executar(edtArquivo->text().trimmed());
    // Cursor, button and repainting are restored whatever the outcome, before the result is acted
    // on.
    QApplication::restoreOverrideCursor();
    btnAtualizar->setEnabled(true);
    memErros->setUpdatesEnabled(true);
    // On failure the quantity label keeps its previous value and the grid is not read again; the
    // header labels keep whatever the header callback set.
    if (ok) {
        lblQuantidade->setText(QStringLiteral("Quantidade de itens: ") + QString::number(FImportacao.Quantidade()));
        Pesquisar();
    }
}

void TFrmAtualizarIBPT::Pesquisar()
{
    // Typed text " 0101 " becomes '%0101%', matching every ID containing 0101; an empty search
    // becomes '%%' and lists every row.
    QryIBPT->param(QStringLiteral("PROCURAR")).setString(QStringLiteral("%") + edtPesquisa->text().trimmed() +
                                                        QStringLiteral("%"));
    QryIBPT->open();
}
