/*
 * Edits and tests where the program's database lives, stored in config.ini of the data root
 * through TInfFile. On the first show the edits are filled from the stored settings with the
 * password left empty; DadosParaGravar and SenhaParaUsar turn the edits into what would be saved,
 * falling back to the stored user and password when those edits are blank, so the test on
 * SQLConexaoTeste and the save on OK use the same values. OK requires the edit right, saves and
 * forces the program to close, since only a new start reads the settings; "Fechar Sistema" closes
 * it without saving.
 */
#include "core/administracao/TFrmServidorSistema.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/TClassificacaoErro.h"
#include "core/TInfFile.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "core/administracao/EncerramentoPrograma.h"
#include "platform/db/Connection.h"
#include "platform/money/FailureLog.h"
#include "platform/paths/DataRoot.h"

namespace {

// The config.ini section the user name is read from when the edits are filled.
const QString Parametros = QStringLiteral("PARAMETROS");

} // namespace

TFrmServidorSistema::TFrmServidorSistema(QWidget* AOwner)
    : TfrmUniversal(AOwner),
      FInfFile(std::make_unique<TInfFile>(DataRoot::path(QStringLiteral("config.ini")))),
      SQLConexaoTeste(std::make_unique<Connection>())
{
    setObjectName(QStringLiteral("FrmServidorSistema"));
    setWindowTitle(QStringLiteral("Conectar Firebird"));
    resize(640, 280);
    CriarInterface();
}

TFrmServidorSistema::~TFrmServidorSistema() = default;

void TFrmServidorSistema::AposConfigurar()
{
    // Opened by its component name; a dialog border.
    if (TipoFormulario() != TTipoFormulario::tfProcesso)
        Inicializar(TTipoFormulario::tfProcesso, objectName());
}

void TFrmServidorSistema::CriarInterface()
{
    auto* layout = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    // Adds a labelled edit to the form; with a widget given to go beside it, both share one row.
    const auto edicao = [this, campos](const QString& ANome, const QString& ARotulo, QWidget* AAoLado = nullptr) {
        auto* e = new QLineEdit(this);
        e->setObjectName(ANome);
        if (!AAoLado) {
            campos->addRow(ARotulo, e);
            return e;
        }
        auto* linha = new QHBoxLayout;
        linha->addWidget(e);
        linha->addWidget(AAoLado);
        campos->addRow(ARotulo, linha);
        return e;
    };
    // Created before the edits so it can be placed beside the database edit in the same row.
    BtnFirebird = new QPushButton(QStringLiteral("..."), this);
    BtnFirebird->setObjectName(QStringLiteral("BtnFirebird"));
    BtnFirebird->setToolTip(QStringLiteral("localizar computadores na rede..."));
    EditServidor = edicao(QStringLiteral("EditServidor"), QStringLiteral("Informe o nome (ou IP)  do servidor"));
    EditLocalDB = edicao(QStringLiteral("EditLocalDB"), QStringLiteral("Banco de Dados"), BtnFirebird);
    EditPorta = edicao(QStringLiteral("EditPorta"), QStringLiteral("Porta Firewall: "));
    editUsurario = edicao(QStringLiteral("editUsurario"), QStringLiteral("Usuario"));
    EditSenha = edicao(QStringLiteral("EditSenha"), QStringLiteral("Senha:"));
    // Masked, and left empty on load: an empty edit means the stored password is kept.
    EditSenha->setEchoMode(QLineEdit::Password);
    layout->addLayout(campos);

    PainelMsg = new QLabel(this);
    PainelMsg->setObjectName(QStringLiteral("PainelMsg"));
    PainelMsg->setAlignment(Qt::AlignCenter);
    layout->addWidget(PainelMsg);

    auto* botoes = new QHBoxLayout;
    const auto botao = [this, botoes](const QString& ANome, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(ANome);
        // Enter in an edit must not store the settings and end the program.
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    BtnTestar = botao(QStringLiteral("BtnTestar"), QStringLiteral("Testar conexão..."));
    botoes->addStretch();
    BtnOk = botao(QStringLiteral("BtnOk"), QStringLiteral("Ok"));
    BtnCancelar = botao(QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"));
    btnfechar = botao(QStringLiteral("btnfechar"), QStringLiteral("Fechar Sistema"));
    layout->addLayout(botoes);
    BtnOk->setToolTip(QStringLiteral("F5"));
    BtnCancelar->setToolTip(QStringLiteral("Esc"));

    // F5 confirms anywhere in this window and its children, through the same handler as OK,
    // permission check included.
    auto* confirmar = new QAction(QStringLiteral("Ok (F5)"), this);
    confirmar->setObjectName(QStringLiteral("AcOk"));
    confirmar->setShortcut(QKeySequence(Qt::Key_F5));
    confirmar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(confirmar);
    connect(confirmar, &QAction::triggered, this, &TFrmServidorSistema::BtnOkClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmServidorSistema::BtnOkClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmServidorSistema::BtnCancelarClick);
    connect(btnfechar, &QPushButton::clicked, this, &TFrmServidorSistema::btnfecharClick);
    connect(BtnTestar, &QPushButton::clicked, this, &TFrmServidorSistema::BtnTestarClick);
    connect(BtnFirebird, &QPushButton::clicked, this, &TFrmServidorSistema::BtnFirebirdClick);
    EditServidor->setFocus();
}

void TFrmServidorSistema::showEvent(QShowEvent* AEvento)
{
    TfrmUniversal::showEvent(AEvento);
    // Loaded on the first show rather than in the constructor; later shows keep what was typed.
    if (!FCarregado) {
        FCarregado = true;
        CarregarConfiguracao();
    }
}

void TFrmServidorSistema::CarregarConfiguracao()
{
    const TDadosBancoDados dados = FInfFile->CarregarConfigBancoDados();
    EditLocalDB->setText(dados.BancoDados);
    EditServidor->setText(dados.Endereco);
    EditPorta->setText(QString::number(dados.Porta));
    // The edit shows the PARAMETROS user, or SYSDBA when none is stored; a blank edit at saving
    // falls back to the user CarregarConfigBancoDados returns instead.
    editUsurario->setText(FInfFile->LerItemINI(Parametros, QStringLiteral("Usuario"), QStringLiteral("SYSDBA")).toString());
    // The stored password is never shown; leaving the edit blank keeps it.
    EditSenha->clear();
}

QString TFrmServidorSistema::TipoConexaoDoServidor(const QString& AServidor)
{
    const QString servidor = AServidor.trimmed();
    // Example: " LocalHost " is trimmed and matches without regard to case, giving "LOCAL";
    // "server01" gives "REDE".
    if (servidor.isEmpty() || servidor.compare(u"localhost", Qt::CaseInsensitive) == 0 || servidor == u"127.0.0.1")
        return QStringLiteral("LOCAL");
    return QStringLiteral("REDE");
}

int TFrmServidorSistema::PortaDoTexto(const QString& ATexto)
{
    bool ok = false;
    // Spaces are trimmed first: " 3051 " gives 3051, while "" or "abc" fall back to 3050.
    const int porta = ATexto.trimmed().toInt(&ok);
    return ok ? porta : 3050;
}

void TFrmServidorSistema::BtnTestarClick()
{
    // What OK will save and the next start will use, as the program opens it (a relative
    // embedded path lies in the data root; an empty user is SYSDBA).
    SQLConexaoTeste->close();
    PainelMsg->setText(QStringLiteral("aguarde, conectando ao servidor remoto..."));
    PainelMsg->repaint();
    try {
        // Built from the edits as OK would save them, not from the stored file.
        SQLConexaoTeste->open(TdmConexao::ParametrosConexao(DadosParaGravar(), SenhaParaUsar()));
        PainelMsg->clear();
        TSistemaMensagens::Avisar(QStringLiteral("Sucesso na conexão com servidor"));
        SQLConexaoTeste->close();
    } catch (const std::exception& e) {
        // Closing after a failed open may throw too; that is only logged, so the failure message
        // still shows.
        try {
            SQLConexaoTeste->close();
        } catch (...) {
            // The failure of the test is what the person needs to read.
            FailureLog::reportCurrent(QStringLiteral("Teste de conexão: fechamento"));
        }
        TSistemaMensagens::Informar(QStringLiteral(" Verificar: \r\n - nome ou IP do servidor\r\n - firewall do "
                                                   "Windows/Linux (liberar a porta 3050)\r\n - nome do banco de "
                                                   "dados\r\n - Usuário e Senha do banco de dados\r\n\r\n Erro: ") +
                                        TClassificacaoErro::Mensagem(e),
                                    QStringLiteral("Falha na conexão com o servidor"));
    }
    // Cleared on both paths; repaint shows the empty panel at once.
    PainelMsg->clear();
    PainelMsg->repaint();
}

TDadosBancoDados TFrmServidorSistema::DadosParaGravar() const
{
    TDadosBancoDados dados;
    dados.Endereco = EditServidor->text();
    dados.BancoDados = EditLocalDB->text();
    dados.Porta = PortaDoTexto(EditPorta->text());
    // The connection type is derived from the server text, never typed.
    dados.TipoConexao = TipoConexaoDoServidor(dados.Endereco);
    // The user is trimmed; a blank one falls back to the stored user.
    dados.Usuario = editUsurario->text().trimmed();
    if (dados.Usuario.isEmpty())
        dados.Usuario = FInfFile->CarregarConfigBancoDados().Usuario;
    return dados;
}

QString TFrmServidorSistema::SenhaParaUsar() const
{
    // Not trimmed: a password of spaces is used as typed.
    return EditSenha->text().isEmpty() ? FInfFile->LerSenhaBancoDados() : EditSenha->text();
}

void TFrmServidorSistema::GravarConfiguracao()
{
    const QString senha = EditSenha->text();
    // An empty edit passes nullopt so the stored password is not overwritten; a typed one replaces
    // it.
    FInfFile->GravarConfigBancoDados(DadosParaGravar(), senha.isEmpty() ? std::nullopt : std::optional<QString>(senha));
}

void TFrmServidorSistema::BtnOkClick()
{
    // Saving changes where every terminal's program finds its database: the right to edit on
    // this window, as it stands now (the window opens with the right to view).
    if (!PodeAlterar()) {
        ExibirMensagem(QStringLiteral("Você não tem permissão para alterar registros."), QStringLiteral("ERRO"));
        return;
    }
    try {
        // On failure the window stays open and the program keeps running, for another try.
        GravarConfiguracao();
    } catch (const std::exception& e) {
        TSistemaMensagens::Erro(QStringLiteral("Erro ao gravar configurações: ") + TClassificacaoErro::Mensagem(e));
        return;
    }
    TSistemaMensagens::Informar(QStringLiteral("Execute-o novamente, para carregar as configurações adequadas."),
                                QStringLiteral("O Sistema será fechado."));
    // The program's closing is forced before accept ends this dialog.
    ForcarFechamentoPrograma();
    accept();
}

void TFrmServidorSistema::BtnCancelarClick()
{
    close();
}

void TFrmServidorSistema::btnfecharClick()
{
    // Ends the program without saving any edit.
    ForcarFechamentoPrograma();
    accept();
}

void TFrmServidorSistema::BtnFirebirdClick()
{
    // The dialog opens in the folder of the current database path; a relative or empty one
    // resolves against the working directory.
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Banco de Dados"),
                                                         QFileInfo(EditLocalDB->text()).absolutePath(),
                                                         QStringLiteral("Firebird (*.fdb *.FDB);;Todos (*)"));
    if (!arquivo.isEmpty())
        EditLocalDB->setText(QFileInfo(arquivo).absoluteFilePath());
}
