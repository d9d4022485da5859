#include "catalogue/TFrmCadEmpresa.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/partes/TRegrasParte.h"
#include "core/TClassificacaoErro.h"
#include "core/TSistemaMensagens.h"
#include "core/TTratamentoErros.h"
#include "platform/ui/Aparencia.h"

namespace {

enum class TCaixa { Maiusculas, Minusculas };

// A text edit that turns what is typed to upper (or lower) case.
QLineEdit* Edicao(QWidget* APai, const QString& ANome, TCaixa ACaixa, int AMaximo = 0)
{
    auto* edicao = new QLineEdit(APai);
    edicao->setObjectName(ANome);
    if (AMaximo > 0)
        edicao->setMaxLength(AMaximo);
    QObject::connect(edicao, &QLineEdit::textEdited, edicao, [edicao, ACaixa](const QString& ATexto) {
        const QString convertido = ACaixa == TCaixa::Maiusculas ? ATexto.toUpper() : ATexto.toLower();
        if (convertido != ATexto) {
            const int cursor = edicao->cursorPosition();
            edicao->setText(convertido);
            edicao->setCursorPosition(cursor);
        }
    });
    return edicao;
}

QRadioButton* Opcao(QWidget* APai, QButtonGroup* AGrupo, const QString& ATexto, int AId)
{
    auto* botao = new QRadioButton(ATexto, APai);
    AGrupo->addButton(botao, AId);
    return botao;
}

} // namespace

TFrmCadEmpresa::TFrmCadEmpresa(Connection& AConexao, QWidget* AOwner) : QDialog(AOwner), FConexao(AConexao)
{
    setObjectName(QStringLiteral("FrmCadEmpresa"));
    setWindowTitle(QStringLiteral("Cadastro Empresa Nova"));
    setFont(FonteSegoeUI());
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);

    auto* caixaTipo = new QGroupBox(QStringLiteral("Tipo de Cadastro"), this);
    caixaTipo->setObjectName(QStringLiteral("gbTipoCliente"));
    TipoCliente = new QButtonGroup(this);
    TipoCliente->setObjectName(QStringLiteral("TipoCliente"));
    auto* linhaTipo = new QHBoxLayout(caixaTipo);
    auto* juridica = Opcao(caixaTipo, TipoCliente, QStringLiteral("Juridica"), 0);
    linhaTipo->addWidget(juridica);
    linhaTipo->addWidget(Opcao(caixaTipo, TipoCliente, QStringLiteral("Física"), 1));
    juridica->setChecked(true);
    layout->addWidget(caixaTipo);
    connect(TipoCliente, &QButtonGroup::idClicked, this, &TFrmCadEmpresa::TipoClienteClick);

    auto* formulario = new QFormLayout;
    edtEmpresa = new QLineEdit(this);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    edtEmpresa->setReadOnly(true);
    edtEmpresa->setFocusPolicy(Qt::NoFocus);
    edtEmpresa->setToolTip(QStringLiteral("Código da empresa ou filial (código 1 sempre será empresa matriz)"));
    formulario->addRow(QStringLiteral("ID Empresa"), edtEmpresa);
    edtRazaoSocial = Edicao(this, QStringLiteral("edtRazaoSocial"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("Razão Social"), edtRazaoSocial);
    edtNomeFantasia = Edicao(this, QStringLiteral("edtNomeFantasia"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("Nome fantasia:"), edtNomeFantasia);
    lblCNPJ = new QLabel(QStringLiteral("CNPJ"), this);
    lblCNPJ->setObjectName(QStringLiteral("lblCNPJ"));
    EditCNPJ = Edicao(this, QStringLiteral("EditCNPJ"), TCaixa::Maiusculas);
    formulario->addRow(lblCNPJ, EditCNPJ);
    edtIE = Edicao(this, QStringLiteral("edtIE"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("I.E."), edtIE);
    edtIM = Edicao(this, QStringLiteral("edtIM"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("I.M."), edtIM);
    edtCNAE = Edicao(this, QStringLiteral("edtCNAE"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("CNAE"), edtCNAE);
    edtCEP = Edicao(this, QStringLiteral("edtCEP"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("CEP"), edtCEP);
    edtEndereco = Edicao(this, QStringLiteral("edtEndereco"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("Endereço"), edtEndereco);
    edtNumero = Edicao(this, QStringLiteral("edtNumero"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("Número"), edtNumero);
    edtComplemento = Edicao(this, QStringLiteral("edtComplemento"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("Complemento"), edtComplemento);
    edtBairro = Edicao(this, QStringLiteral("edtBairro"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("Bairro"), edtBairro);
    // Typed here until the city look-up fills it.
    edtUF = Edicao(this, QStringLiteral("edtUF"), TCaixa::Maiusculas, 2);
    auto* rotuloUF = new QLabel(QStringLiteral("&UF"), this);
    rotuloUF->setBuddy(edtUF);
    formulario->addRow(rotuloUF, edtUF);
    edtFone = Edicao(this, QStringLiteral("edtFone"), TCaixa::Maiusculas);
    formulario->addRow(QStringLiteral("Fone"), edtFone);
    edtSite = Edicao(this, QStringLiteral("edtSite"), TCaixa::Minusculas);
    formulario->addRow(QStringLiteral("Site da Empresa"), edtSite);
    edtEmail = Edicao(this, QStringLiteral("edtEmail"), TCaixa::Minusculas);
    formulario->addRow(QStringLiteral("E - mail da Empresa"), edtEmail);
    layout->addLayout(formulario);

    auto* caixaRegime = new QGroupBox(QStringLiteral("Regime Tributário"), this);
    caixaRegime->setObjectName(QStringLiteral("gbRegimeTributario"));
    RegimeTributario = new QButtonGroup(this);
    RegimeTributario->setObjectName(QStringLiteral("RegimeTributario"));
    auto* linhasRegime = new QVBoxLayout(caixaRegime);
    auto* simples = Opcao(caixaRegime, RegimeTributario, QStringLiteral("1 - Simples Nacional"), 1);
    linhasRegime->addWidget(simples);
    linhasRegime->addWidget(Opcao(caixaRegime, RegimeTributario,
                                  QStringLiteral("2 - Simples Nacional - excesso de sublimite da receita bruta"), 2));
    linhasRegime->addWidget(Opcao(caixaRegime, RegimeTributario, QStringLiteral("3 - Regime Normal"), 3));
    simples->setChecked(true);
    layout->addWidget(caixaRegime);

    auto* botoes = new QHBoxLayout;
    btnGravar = new QPushButton(QStringLiteral("&Gravar e Sair"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnGravar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar e Sair"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    layout->addLayout(botoes);
    connect(btnGravar, &QPushButton::clicked, this, &TFrmCadEmpresa::btnGravarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &TFrmCadEmpresa::btnCancelarClick);

    for (QLineEdit* edicao : findChildren<QLineEdit*>())
        edicao->installEventFilter(this);
}

TCadEmpresaNova TFrmCadEmpresa::Dados() const
{
    TCadEmpresaNova dados;
    dados.TIPO = TipoCliente->checkedId() == 1 ? QStringLiteral("FISICA") : QStringLiteral("JURIDICA");
    dados.RAZAO_SOCIAL = edtRazaoSocial->text();
    dados.NOME_FANTASIA = edtNomeFantasia->text();
    dados.CNPJ = EditCNPJ->text();
    dados.INSC_ESTADUAL = edtIE->text();
    dados.INSC_MUNICIPAL = edtIM->text();
    dados.ATIVIDADE_CNAE = edtCNAE->text();
    dados.END_CEP = edtCEP->text();
    dados.END_ENDERECO = edtEndereco->text();
    dados.END_NUMERO = edtNumero->text();
    dados.END_COMPLEMENTO = edtComplemento->text();
    dados.END_BAIRRO = edtBairro->text();
    dados.END_UF = edtUF->text();
    dados.TELEFONE = edtFone->text();
    dados.SITE = edtSite->text();
    dados.EMAIL = edtEmail->text();
    dados.REGIME_TRIB = RegimeTributario->checkedId() > 0 ? RegimeTributario->checkedId() : 1;
    return dados;
}

bool TFrmCadEmpresa::ValidarDocumento()
{
    if (EditCNPJ->text().trimmed().isEmpty())
        return true;
    const TTipoDocumento tipo = TipoCliente->checkedId() == 1 ? TTipoDocumento::CPF : TTipoDocumento::CNPJ;
    EditCNPJ->setText(TRegrasParte::FormatarDocumento(EditCNPJ->text().trimmed(), tipo));
    if (TRegrasParte::DocumentoValido(EditCNPJ->text(), tipo))
        return true;
    TSistemaMensagens::Avisar(TRegrasParte::Rotulo(tipo) + QStringLiteral(" inválido ou não informado!"));
    EditCNPJ->setFocus();
    return false;
}

bool TFrmCadEmpresa::ValidarInscricaoEstadual()
{
    if (edtIE->text().trimmed().isEmpty())
        return true;
    if (!TRegrasParte::InscricaoValida(edtIE->text(), edtUF->text())) {
        TSistemaMensagens::Erro(QStringLiteral("Isncrição Estadua Invalida!"));
        edtIE->setFocus();
        return false;
    }
    edtIE->setText(TRegrasParte::InscricaoSemPontuacao(edtIE->text()));
    return true;
}

void TFrmCadEmpresa::btnGravarClick()
{
    if (!ValidarDocumento() || !ValidarInscricaoEstadual())
        return;
    try {
        FEmpresaGravada = Dados().Gravar(FConexao);
    } catch (const std::exception& e) {
        // The dialog stays open with what was typed.
        TTratamentoErros::MostrarMensagem(TClassificacaoErro::Mensagem(e), TTipoErro::teErro);
        return;
    }
    edtEmpresa->setText(QString::number(FEmpresaGravada));
    accept();
}

void TFrmCadEmpresa::btnCancelarClick()
{
    reject();
}

void TFrmCadEmpresa::showEvent(QShowEvent* AEvento)
{
    QDialog::showEvent(AEvento);
    edtRazaoSocial->setFocus();
}

bool TFrmCadEmpresa::eventFilter(QObject* AObjeto, QEvent* AEvento)
{
    // Leaving the document: checked once the focus has moved, unless it went to leave the dialog
    // or the dialog lost the focus to a message.
    if (AEvento->type() == QEvent::FocusOut && AObjeto == EditCNPJ && !FVerificandoDocumento) {
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(AEvento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            FVerificandoDocumento = true;
            QTimer::singleShot(0, this, [this] {
                if (QApplication::focusWidget() != btnCancelar && QApplication::focusWidget() != btnGravar)
                    ValidarDocumento();
                FVerificandoDocumento = false;
            });
        }
    }
    if (AEvento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(AEvento);
        if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
            tecla->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(AObjeto, AEvento);
}

void TFrmCadEmpresa::TipoClienteClick()
{
    lblCNPJ->setText(TipoCliente->checkedId() == 1 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"));
}
