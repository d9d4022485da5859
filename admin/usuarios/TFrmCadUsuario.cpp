/*
 * Keeps the CAD_USUARIO user records on top of TfrmBaseCadastro. Name, login and active status are
 * bound to QryCadastro, while the password edits and the administrator box stay unbound, and a
 * per-user, per-company permission tree sits below them. ValidarCampos checks the session, the
 * login and password rules, login uniqueness and the last-administrator rule before it writes the
 * trimmed login, NIVEL and any new password. Gravar and Excluir then run the post or the remove
 * inside TGuardaAdministradores. Presses and keys on the tree reach AcionarNo through eventFilter.
 * AcionarNo toggles a category, a window or one right through FPermissoes and rebuilds the tree,
 * with failures logged and shown by Agir.
 */
#include "admin/usuarios/TFrmCadUsuario.h"

#include <QFormLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/cadastro/TCampoOpcoes.h"
#include "catalogue/cadastro/TCampoTexto.h"
#include "core/TClassificacaoErro.h"
#include "core/TSessaoEmpresa.h"
#include "core/TSessaoUsuario.h"
#include "core/TSistemaMensagens.h"
#include "core/TdmConexao.h"
#include "core/usuarios/TGuardaAdministradores.h"
#include "core/usuarios/TRegrasUsuario.h"
#include "platform/db/BuscaTexto.h"
#include "platform/db/EditBuffer.h"

namespace {

// The node data: a window's IDFORMULARIO, a right's 1 to 4, 0 for a category.
constexpr int kPapelDado = Qt::UserRole;

// The password is kept exactly as typed, as the login compares it.
QLineEdit* CriarEditSenha(QWidget* APai, const QString& ANome)
{
    auto* edit = new QLineEdit(APai);
    edit->setObjectName(ANome);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// FPermissoes works on the same program connection the rules use.
TFrmCadUsuario::TFrmCadUsuario(QWidget* AOwner) : TfrmBaseCadastro(AOwner), FPermissoes(ConexaoDoPrograma())
{
    setObjectName(QStringLiteral("FrmCadUsuario"));
    setWindowTitle(QStringLiteral("Cadastro de Usuário"));
    QryCadastro->setSql(QStringLiteral("SELECT * FROM CAD_USUARIO\nWHERE\n%1\n/*where*/")
                            .arg(CondicaoBuscaTexto(QStringLiteral("NOME"), QStringLiteral("PROCURAR"))));
    DefinirColunasGrade({{QStringLiteral("CODIGO"), QStringLiteral("Código"), 80},
                         {QStringLiteral("NOME"), QStringLiteral("Nome"), 360},
                         {QStringLiteral("BLOQUEADO"), QStringLiteral("Bloqueado"), 90}});

    auto* area = AreaCadastro();
    auto* principal = new QVBoxLayout(area);
    auto* formulario = new QFormLayout;
    EditNome = new TCampoTexto(area);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    EditNome->DefinirMaiusculas(true);
    EditNome->Ligar(QryCadastro, QStringLiteral("NOME"));
    EditUsuario = new TCampoTexto(area);
    EditUsuario->setObjectName(QStringLiteral("EditUsuario"));
    EditUsuario->DefinirMaiusculas(true);
    EditUsuario->Ligar(QryCadastro, QStringLiteral("USERNAME"));
    // Not bound to the buffer. ValidarCampos reads both edits and writes SENHA only when the
    // validation says so.
    EditSenha = CriarEditSenha(area, QStringLiteral("EditSenha"));
    EditSenhaConfirma = CriarEditSenha(area, QStringLiteral("EditSenhaConfirma"));
    btnExibir = new QPushButton(QStringLiteral("Exibir"), area);
    btnExibir->setObjectName(QStringLiteral("btnExibir"));
    connect(btnExibir, &QPushButton::clicked, this, [this] { btnExibirClick(); });
    auto* senhas = new QHBoxLayout;
    senhas->addWidget(EditSenha);
    senhas->addWidget(new QLabel(QStringLiteral("Confirma Senha"), area));
    senhas->addWidget(EditSenhaConfirma);
    senhas->addWidget(btnExibir);
    // Stores "SIM" or "NAO" in ATIVO, the exact text that ValidarCampos and Gravar compare with
    // "SIM".
    RadioAtivo = new TCampoOpcoes(QStringLiteral("Usuário Ativo"), area);
    RadioAtivo->setObjectName(QStringLiteral("RadioAtivo"));
    RadioAtivo->DefinirColunas(2);
    RadioAtivo->AdicionarItem(QStringLiteral("Sim"), QStringLiteral("SIM"));
    RadioAtivo->AdicionarItem(QStringLiteral("Não"), QStringLiteral("NAO"));
    RadioAtivo->Ligar(QryCadastro, QStringLiteral("ATIVO"));
    formulario->addRow(QStringLiteral("Nome do Usuário"), EditNome);
    formulario->addRow(QStringLiteral("Usuário"), EditUsuario);
    formulario->addRow(QStringLiteral("Senha"), senhas);
    formulario->addRow(RadioAtivo);
    // Unbound. DepoisDeIniciarEdicao sets it from NIVEL, and ValidarCampos turns it back into
    // NIVEL.
    CheckAdministrador = new QCheckBox(QStringLiteral("Administrador"), area);
    CheckAdministrador->setObjectName(QStringLiteral("CheckAdministrador"));
    CheckAdministrador->setToolTip(QStringLiteral("Administradores têm todas as permissões e cadastram usuários."));
    formulario->addRow(CheckAdministrador);
    auto* bloqueio = new QHBoxLayout;
    lblBloqueio = new QLabel(area);
    lblBloqueio->setObjectName(QStringLiteral("lblBloqueio"));
    lblBloqueio->setStyleSheet(QStringLiteral("color: #B00020; font-weight: bold;"));
    btnDesbloquear = new QPushButton(QStringLiteral("Desbloquear"), area);
    btnDesbloquear->setObjectName(QStringLiteral("btnDesbloquear"));
    connect(btnDesbloquear, &QPushButton::clicked, this, [this] { btnDesbloquearClick(); });
    bloqueio->addWidget(lblBloqueio, 1);
    bloqueio->addWidget(btnDesbloquear);
    formulario->addRow(bloqueio);
    // Stays hidden until MostrarBloqueio gets a non-empty block text.
    lblBloqueio->setVisible(false);
    btnDesbloquear->setVisible(false);
    principal->addLayout(formulario);

    auto* barra = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Bloquear Tudo"), area);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    BtnCadastraPermissoes = new QPushButton(QStringLiteral("Cadastrar Permissões"), area);
    BtnCadastraPermissoes->setObjectName(QStringLiteral("BtnCadastraPermissoes"));
    BtnLimpaTudo = new QPushButton(QStringLiteral("Liberar Tudo"), area);
    BtnLimpaTudo->setObjectName(QStringLiteral("BtnLimpaTudo"));
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BtnCadastraPermissoes, &QPushButton::clicked, this, [this] { BtnCadastraPermissoesClick(); });
    connect(BtnLimpaTudo, &QPushButton::clicked, this, [this] { BtnLimpaTudoClick(); });
    barra->addWidget(SpeedButton1);
    barra->addWidget(BtnCadastraPermissoes);
    barra->addWidget(BtnLimpaTudo);
    barra->addStretch(1);
    principal->addLayout(barra);

    auto* grupo = new QGroupBox(QStringLiteral("Controle de Permissões"), area);
    grupo->setObjectName(QStringLiteral("GroupBoxPermissoes"));
    auto* layoutGrupo = new QVBoxLayout(grupo);
    TreeViewPermissoes = new QTreeWidget(grupo);
    TreeViewPermissoes->setObjectName(QStringLiteral("TreeViewPermissoes"));
    TreeViewPermissoes->setHeaderHidden(true);
    TreeViewPermissoes->setColumnCount(1);
    TreeViewPermissoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewPermissoes->setRootIsDecorated(true);
    TreeViewPermissoes->setItemsExpandable(true);
    // With expand-on-double-click off and both event filters installed, eventFilter alone decides
    // what a press or an Enter/Space does on the tree.
    TreeViewPermissoes->setExpandsOnDoubleClick(false);
    TreeViewPermissoes->setMouseTracking(true);
    TreeViewPermissoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeViewPermissoes->setMinimumHeight(260);
    TreeViewPermissoes->installEventFilter(this);
    TreeViewPermissoes->viewport()->installEventFilter(this);
    layoutGrupo->addWidget(TreeViewPermissoes);
    principal->addWidget(grupo, 1);
}

TFrmCadUsuario::~TFrmCadUsuario() = default;

void TFrmCadUsuario::Inicializar(TTipoFormulario ATipoFormulario, const QString& /*ACodigoFuncionalidade*/)
{
    // The functionality code passed in is discarded, and the base always gets an empty one.
    TfrmUniversal::Inicializar(ATipoFormulario, QString());
}

void TFrmCadUsuario::ConfigurarCamposTabela()
{
    // Names for the base form the table, its key, the description column and the status column.
    FTabelaPrincipal = QStringLiteral("CAD_USUARIO");
    FCampoCodigo = QStringLiteral("CODIGO");
    FCampoDescricao = QStringLiteral("NOME");
    FCampoStatus = QStringLiteral("ATIVO");
}

// Gives -1 while inserting, with no current row, or when CODIGO is null or not positive (CODIGO 0
// gives -1). Callers test for a value above 0 before acting on a saved user.
int TFrmCadUsuario::UsuarioAtual() const
{
    if (QryCadastro->state() == EditBuffer::State::Insert || !QryCadastro->hasCurrent())
        return -1;
    const Field codigo = QryCadastro->field(QStringLiteral("CODIGO"));
    return codigo.isNull() || codigo.asInteger() <= 0 ? -1 : codigo.asInteger();
}

int TFrmCadUsuario::EmpresaAtual()
{
    // Gives 0 when there is no company session.
    return SessaoEmpresa ? SessaoEmpresa->DadosEmpresa().EMPRESA : 0;
}

// Every refusal shows its message and returns false before anything is written to the buffer. The
// buffer writes below happen only after all checks pass.
bool TFrmCadUsuario::ValidarCampos()
{
    if (!TPermissoesUsuario::VerificarAdministrador())
        return false;
    const QString login = QryCadastro->field(QStringLiteral("USERNAME")).asString();
    const bool novo = QryCadastro->state() == EditBuffer::State::Insert;
    const TValidacaoUsuario validacao =
        TRegrasUsuario::Validar(login, EditSenha->text(), EditSenhaConfirma->text(), novo);
    if (!validacao.Valido) {
        TSistemaMensagens::Informar(validacao.Mensagem);
        if (validacao.FocoSenha)
            EditSenha->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A new record passes 0 as the code to exclude, and an edited one passes its own code.
    if (TRegrasUsuario::LoginEmUso(ConexaoDoPrograma(), login, novo ? 0 : UsuarioAtual())) {
        TSistemaMensagens::Informar(TRegrasUsuario::TextoLoginEmUso(login));
        EditUsuario->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const int codigo = novo ? 0 : UsuarioAtual();
    // User 1 always counts as an administrator: with codigo 1 and the box unchecked, administrador
    // is still true.
    const bool administrador = codigo == 1 || CheckAdministrador->isChecked();
    const bool ativo = QryCadastro->field(QStringLiteral("ATIVO")).asString() == QLatin1String("SIM");
    // Judged on the state the record would have after saving, active and administrator as computed
    // above.
    const QString recusa =
        TRegrasUsuario::RecusaUltimoAdministrador(ConexaoDoPrograma(), codigo, ativo, administrador);
    if (!recusa.isEmpty()) {
        TSistemaMensagens::Avisar(recusa);
        return false;
    }
    // Each column below is written only when its value differs from the current one.
    if (login != login.trimmed())
        QryCadastro->setValue(QStringLiteral("USERNAME"), login.trimmed());
    const QString nivelAtual = QryCadastro->field(QStringLiteral("NIVEL")).asString();
    // NIVEL is derived from the administrator flag and the current level. Gravar later reads NIVEL
    // back to decide the administrator status.
    const QString nivel = TRegrasUsuario::NivelParaGravar(administrador, nivelAtual);
    if (nivel != nivelAtual)
        QryCadastro->setValue(QStringLiteral("NIVEL"), nivel);
    if (validacao.GravarSenha) {
        QryCadastro->setValue(QStringLiteral("SENHA"), TRegrasUsuario::SenhaParaGravar(EditSenha->text()));
        // A new password is the administrator's answer to a blocked user.
        QryCadastro->setValue(QStringLiteral("BLOQUEADO"), QStringLiteral("NAO"));
        QryCadastro->setValue(QStringLiteral("DATA_BLOQUEIO"), QVariant());
        QryCadastro->setValue(QStringLiteral("TENTATIVAS_LOGIN"), 0);
    }
    // The base form's validation runs last, after this form's columns are set.
    return TfrmBaseCadastro::ValidarCampos();
}

void TFrmCadUsuario::btnExcluirClick()
{
    if (!TPermissoesUsuario::VerificarAdministrador())
        return;
    // The last-administrator check runs only with an open current row. Otherwise the base handler
    // decides.
    if (QryCadastro->isOpen() && QryCadastro->hasCurrent()) {
        const QString recusa = TRegrasUsuario::RecusaExcluirUltimoAdministrador(ConexaoDoPrograma(), UsuarioAtual());
        if (!recusa.isEmpty()) {
            TSistemaMensagens::Avisar(recusa);
            return;
        }
    }
    TfrmBaseCadastro::btnExcluirClick();
}

bool TFrmCadUsuario::Gravar(EditBuffer& ARegistro)
{
    // An insert is guarded as code 0.
    const int codigo = ARegistro.state() == EditBuffer::State::Insert ? 0 : UsuarioAtual();
    const bool ativo = ARegistro.field(QStringLiteral("ATIVO")).asString() == QLatin1String("SIM");
    const bool administrador =
        TRegrasUsuario::EhAdministrador(codigo, ARegistro.field(QStringLiteral("NIVEL")).asString());
    // Whoever saves must still be an administrator, read under the administrators' locks.
    TGuardaAdministradores guarda(ConexaoDoPrograma());
    // The author is 0 when there is no user session.
    guarda.DefinirAutor(SessaoUsuario ? SessaoUsuario->UsuarioID() : 0);
    // The post is handed to the guard as a callback instead of being called here. An empty refusal
    // means the save went through.
    const QString recusa = guarda.Alterar(codigo, ativo, administrador, [&ARegistro] { ARegistro.post(); });
    if (recusa.isEmpty())
        return true;
    TSistemaMensagens::Avisar(recusa);
    return false;
}

bool TFrmCadUsuario::Excluir(EditBuffer& ARegistro)
{
    TGuardaAdministradores guarda(ConexaoDoPrograma());
    guarda.DefinirAutor(SessaoUsuario ? SessaoUsuario->UsuarioID() : 0);
    // Same pattern as Gravar, with the remove as the callback.
    const QString recusa = guarda.Excluir(UsuarioAtual(), [&ARegistro] { ARegistro.remove(); });
    if (recusa.isEmpty())
        return true;
    TSistemaMensagens::Avisar(recusa);
    return false;
}

void TFrmCadUsuario::btnDesbloquearClick()
{
    if (!TPermissoesUsuario::VerificarAdministrador())
        return;
    const int codigo = UsuarioAtual();
    // Only a saved user (code above 0) can be unblocked.
    if (codigo <= 0)
        return;
    // If Desbloquear throws, nothing after it runs: no operation record, no refreshed label, no
    // message. Agir logs the failure under ERRO_DESBLOQUEAR and shows it.
    Agir("ERRO_DESBLOQUEAR", [this, codigo] {
        TRegrasUsuario::Desbloquear(ConexaoDoPrograma(), codigo);
        // The operation record carries the before and after texts of the BLOQUEADO column.
        RegistrarOperacao(QStringLiteral("CAD_USUARIO"), QStringLiteral("DESBLOQUEIO"), codigo,
                          QStringLiteral("BLOQUEADO=SIM"), QStringLiteral("BLOQUEADO=NAO"));
        MostrarBloqueio();
        TSistemaMensagens::Informar(QStringLiteral("Usuário desbloqueado com sucesso!"));
    });
}

void TFrmCadUsuario::MostrarBloqueio()
{
    const int codigo = UsuarioAtual();
    QString texto;
    if (codigo > 0) {
        // A read failure is logged but not shown. The text then stays empty, so the label and the
        // button are hidden.
        try {
            texto = TRegrasUsuario::TextoBloqueio(TRegrasUsuario::LerBloqueio(ConexaoDoPrograma(), codigo));
        } catch (const std::exception& e) {
            RegistrarErro(QStringLiteral("ERRO_LER_BLOQUEIO"), TClassificacaoErro::Mensagem(e));
        }
    }
    // The label and the unblock button share one visibility: both appear only when there is a
    // block text.
    lblBloqueio->setText(texto.isEmpty() ? QString() : QStringLiteral("🔒 ") + texto);
    lblBloqueio->setVisible(!texto.isEmpty());
    btnDesbloquear->setVisible(!texto.isEmpty());
}

void TFrmCadUsuario::DepoisDeIniciarEdicao()
{
    // The password edits start empty and masked for each record, and the button text goes back to
    // "Exibir", because btnExibirClick reads that text as its state.
    EditSenha->clear();
    EditSenhaConfirma->clear();
    EditSenha->setEchoMode(QLineEdit::Password);
    EditSenhaConfirma->setEchoMode(QLineEdit::Password);
    btnExibir->setText(QStringLiteral("Exibir"));
    const int codigo = UsuarioAtual();
    // Checked for user 1, or for a saved user whose NIVEL marks an administrator. A new record
    // (-1) starts unchecked.
    CheckAdministrador->setChecked(
        codigo == 1 || (codigo > 0 && TRegrasUsuario::EhAdministrador(
                                          codigo, QryCadastro->field(QStringLiteral("NIVEL")).asString())));
    // User 1 is always an administrator.
    CheckAdministrador->setEnabled(codigo != 1);
    MostrarBloqueio();
    MontarArvorePermissoes();
}

void TFrmCadUsuario::QryCadastroNewRecord()
{
    // A new user starts active.
    QryCadastro->setValue(QStringLiteral("ATIVO"), QStringLiteral("SIM"));
}

void TFrmCadUsuario::btnExibirClick()
{
    // The button text is the toggle state: "Exibir" switches both edits to plain text and changes
    // the label to "Ocultar", and the next click reverses it.
    const bool exibir = btnExibir->text() == QLatin1String("Exibir");
    const QLineEdit::EchoMode modo = exibir ? QLineEdit::Normal : QLineEdit::Password;
    EditSenha->setEchoMode(modo);
    EditSenhaConfirma->setEchoMode(modo);
    btnExibir->setText(exibir ? QStringLiteral("Ocultar") : QStringLiteral("Exibir"));
}

template <class F>
void TFrmCadUsuario::Agir(const char* AContexto, F&& AAcao)
{
    // Only std::exception is caught. The same classified message is logged under the given context
    // and shown to the user. Other exception types pass through.
    try {
        AAcao();
    } catch (const std::exception& e) {
        RegistrarErro(QString::fromLatin1(AContexto), TClassificacaoErro::Mensagem(e));
        TSistemaMensagens::Erro(TClassificacaoErro::Mensagem(e));
    }
}

void TFrmCadUsuario::MontarArvorePermissoes()
{
    Agir("ERRO_MONTAR_PERMISSOES", [this] {
        // The tree is cleared first, so a failing load leaves it empty.
        TreeViewPermissoes->clear();
        const QList<TCategoriaDireitos> arvore = FPermissoes.CarregarArvore(UsuarioAtual(), EmpresaAtual());
        for (const TCategoriaDireitos& categoria : arvore) {
            auto* noCategoria = new QTreeWidgetItem(TreeViewPermissoes,
                                                    {TPermissoesUsuario::TextoCategoria(categoria.CATEGORIA)});
            // Three levels, told apart by parent depth and by the data role: category 0, window
            // IDFORMULARIO, right d from 1 to QuantidadeDireitos. Right d reads Direitos[d - 1].
            noCategoria->setData(0, kPapelDado, 0);
            for (const TDireitosJanela& janela : categoria.Janelas) {
                auto* noJanela =
                    new QTreeWidgetItem(noCategoria, {TPermissoesUsuario::TextoJanela(janela.TITULO_FORMULARIO)});
                noJanela->setData(0, kPapelDado, janela.IDFORMULARIO);
                for (int d = 1; d <= QuantidadeDireitos; ++d) {
                    auto* noDireito = new QTreeWidgetItem(
                        noJanela, {TPermissoesUsuario::TextoDireito(d, janela.Direitos[static_cast<std::size_t>(d - 1)])});
                    noDireito->setData(0, kPapelDado, d);
                }
            }
        }
        // Everything is collapsed and then only the top level is expanded, so window names are
        // visible and their rights stay folded.
        TreeViewPermissoes->collapseAll();
        for (int i = 0; i < TreeViewPermissoes->topLevelItemCount(); ++i)
            TreeViewPermissoes->topLevelItem(i)->setExpanded(true);
    });
}

void TFrmCadUsuario::SelecionarNoFormulario(int AFormulario)
{
    // Searches only the window level and stops at the first match. It restores the selection after
    // a rebuild, since the rebuild recreates every item.
    for (int i = 0; i < TreeViewPermissoes->topLevelItemCount(); ++i) {
        QTreeWidgetItem* categoria = TreeViewPermissoes->topLevelItem(i);
        for (int j = 0; j < categoria->childCount(); ++j) {
            QTreeWidgetItem* janela = categoria->child(j);
            if (janela->data(0, kPapelDado).toInt() == AFormulario) {
                janela->setExpanded(true);
                TreeViewPermissoes->setCurrentItem(janela);
                return;
            }
        }
    }
}

void TFrmCadUsuario::AcionarNo(QTreeWidgetItem* ANo)
{
    // A null item, such as a key press with no current item, does nothing.
    if (!ANo)
        return;
    const int usuario = UsuarioAtual();
    const int empresa = EmpresaAtual();
    const int dado = ANo->data(0, kPapelDado).toInt();
    QTreeWidgetItem* pai = ANo->parent();
    Agir("ERRO_ALTERAR_PERMISSAO", [&] {
        if (!pai) {
            // The category name is recovered by cutting off as many leading characters as
            // TextoCategoria produces for an empty name. A prefix of n characters is dropped, and
            // the rest is the name.
            const QString categoria = ANo->text(0).mid(TPermissoesUsuario::TextoCategoria(QString()).size());
            if (FPermissoes.AlternarCategoria(usuario, empresa, categoria)) {
                MontarArvorePermissoes();
            }
        } else if (!pai->parent()) {
            // This return leaves only the lambda. A window node whose data is 0 is not toggled.
            if (dado == 0)
                return;
            const QString titulo = ANo->text(0).mid(TPermissoesUsuario::TextoJanela(QString()).size());
            // The tree is rebuilt only when the toggle reports a change. The window is then
            // selected again, while a category toggle leaves no selection.
            if (FPermissoes.AlternarFormulario(usuario, empresa, dado, titulo)) {
                MontarArvorePermissoes();
                SelecionarNoFormulario(dado);
            }
        } else {
            // A right's window is taken from its parent node's data, and the right number from its
            // own data.
            const int formulario = pai->data(0, kPapelDado).toInt();
            if (FPermissoes.AlternarPermissao(usuario, empresa, formulario, dado)) {
                MontarArvorePermissoes();
                SelecionarNoFormulario(formulario);
            }
        }
    });
}

void TFrmCadUsuario::SpeedButton1Click()
{
    Agir("ERRO_BLOQUEAR_TUDO", [this] {
        // Sets every right of the user in this company to "NAO". BtnLimpaTudoClick does the same
        // with "SIM".
        if (FPermissoes.AtualizarTodasPermissoes(UsuarioAtual(), EmpresaAtual(), QStringLiteral("NAO")))
            MontarArvorePermissoes();
    });
}

void TFrmCadUsuario::BtnLimpaTudoClick()
{
    Agir("ERRO_LIBERAR_TUDO", [this] {
        if (FPermissoes.AtualizarTodasPermissoes(UsuarioAtual(), EmpresaAtual(), QStringLiteral("SIM")))
            MontarArvorePermissoes();
    });
}

void TFrmCadUsuario::BtnCadastraPermissoesClick()
{
    Agir("ERRO_CADASTRAR_PERMISSOES", [this] {
        // The tree is rebuilt only when CadastrarPermissoes reports that something was added.
        if (FPermissoes.CadastrarPermissoes(UsuarioAtual(), EmpresaAtual()))
            MontarArvorePermissoes();
    });
}

bool TFrmCadUsuario::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    if (TreeViewPermissoes && AObjeto == TreeViewPermissoes->viewport() &&
        AEvento->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(AEvento);
        const QPoint ponto = mouse->position().toPoint();
        const QModelIndex indice = TreeViewPermissoes->indexAt(ponto);
        if (mouse->button() == Qt::LeftButton && indice.isValid()) {
            QTreeWidgetItem* no = TreeViewPermissoes->itemFromIndex(indice);
            // The item is made current on any left press over a row, even one on the expand button
            // or the indentation.
            TreeViewPermissoes->setCurrentItem(no);
            // Only the item's own area acts: the expand button and the indentation do not.
            if (TreeViewPermissoes->visualItemRect(no).contains(ponto)) {
                AcionarNo(no);
                // A handled press is consumed, so the view does no selection or expansion of its
                // own for it.
                return true;
            }
        }
    }
    if (TreeViewPermissoes && AObjeto == TreeViewPermissoes && AEvento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(AEvento)->key();
        // Return, Enter and Space act on the current item and are consumed. Any other key goes to
        // the base filter.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Space) {
            AcionarNo(TreeViewPermissoes->currentItem());
            return true;
        }
    }
    return TfrmBaseCadastro::eventFilter(AObjeto, AEvento);
}
