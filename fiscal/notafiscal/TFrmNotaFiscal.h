#pragma once

// "Nota Fiscal Eletrônica - NFe": the back office's NF-e of the active company, one tab per
// state, filtered by period, customer and one search column, with the actions on the selected
// document: new and edit through the NF-e wizard, cancellation, correction letter, voiding,
// reprint of the DANFE, e-mail, the authority's situation, the closing of an issued NF-e left
// undone and the posting of its waiting money. Each tab shows the keys its rows may accept and
// the selected row enables those that accept it (NotaFiscalLista::PaineisDaLinha), the same rule
// each action asks of the row as stored now. A thin window over NotaFiscalLista,
// RegrasEventosNFe and TEventosNotaFiscal.

#include <functional>
#include <optional>

#include <QDate>

#include "core/TDocumentoFiscal.h"
#include "core/TfrmUniversal.h"
#include "fiscal/notafiscal/TEventosNotaFiscal.h"
#include "fiscal/notafiscal/TFiltroNotaFiscal.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabBar;
class QTableView;

// How the list opens the NF-e wizard: a new document (Codigo -1), or a document of state '1',
// '4' or '7' with the controls enabled by the table below.
struct TAberturaCadNFe
{
    int Codigo = -1;
    QString Situacao;
    int Serie = 0;
};

// The wizard's controls by the state of the document edited.
struct THabilitacaoCadNFe
{
    bool btnGravar = true;
    bool btnTransmitir = true;
    bool btnSair = true;
    bool Panel2 = true;
    bool DBEdit1 = true;
    bool PageProdutos = true;
};

class TFrmNotaFiscal : public TfrmUniversal
{
    Q_OBJECT

public:
    // Installed by the wizard's side at start-up; shows the wizard modally and returns when it
    // closed (an exception leaving it is the list's to survive).
    static std::function<void(QWidget*, const TAberturaCadNFe&)> AbrirCadNFe;
    // The enable table of the edit: '1', '4' and '7'.
    [[nodiscard]] static THabilitacaoCadNFe HabilitacaoCadNFe(const QString& ASituacao);

    explicit TFrmNotaFiscal(QWidget* AOwner = nullptr);
    ~TFrmNotaFiscal() override;

    void FormCreate() override;
    void FormShow();

    void TabSet1Click();
    void btnFiltrarClick();
    void DBGrid2TitleClick(int AColuna);
    void BtnNovoClick();
    void BtnAlterarClick();
    // Why "Alterar | F3" does not open the wizard on sale ACodigo as stored now; empty when it does.
    [[nodiscard]] static QString RecusaAlterar(Connection& AConexao, int ACodigo);
    void BtnCancelarClick();
    void BtnInutilizarClick();
    void BtnImprimirClick();
    void BtnCCeClick();
    void BtnEmailClick();
    // "Concluir | F6": the closing the selected NF-e was left without (TTransmissaoNFe::Concluir).
    void BtnConcluirClick();
    // "Lançar no Caixa | F10": the selected NF-e's waiting money into the user's open register
    // (TVendasAguardandoCaixa::LancarPeloEscritorio, as the NFC-e list's).
    void BtnLancarCaixaClick();
    void BtnSairClick();

    void AplicarFiltro();
    // The tab's panels shown, and the row keys enabled for the selected row.
    void AtualizarBotoes();
    // The selected row, as stored now, is a fiscal document that may be printed or mailed
    // (authorised, cancelled after it, or issued in contingency): true, and its state in AEstado
    // when given; else the reason shown and false (TDocumentoFiscal: a denied NF-e never is one).
    bool DocumentoFiscal(TDocumentoFiscal::TEstado* AEstado = nullptr);
    // The selected row's file exists: true; else the error naming the path (or
    // "<não encontrado>") and false. Keeps the row's number in inNotaFiscal.
    bool ValidarArquivoXML();
    void ConsultarSituacaoSEFAZ();

    // The selected document's sale (0 none) and the listed documents' count.
    [[nodiscard]] int CodigoSelecionado() const;
    [[nodiscard]] int Linhas() const;
    [[nodiscard]] const TFiltroNotaFiscal& Filtro() const { return FFiltro; }

    QTabBar* TabSet1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QComboBox* cbCliente = nullptr;
    QLineEdit* maskInicio = nullptr;
    QLineEdit* maskFim = nullptr;
    QLineEdit* edtLoc = nullptr;
    QGroupBox* gbLocalizar = nullptr;
    QLineEdit* EditNomeEmpresa = nullptr;
    QLineEdit* edtChave = nullptr;
    QLabel* lblTotal = nullptr;
    QPushButton* btnFiltrar = nullptr;
    QWidget* pnNovo = nullptr;
    QWidget* pnAlterar = nullptr;
    QWidget* pnCancelar = nullptr;
    QWidget* pnInutilizar = nullptr;
    QWidget* pnImprimir = nullptr;
    QWidget* pnCCe = nullptr;
    QWidget* pnEmail = nullptr;
    QWidget* pnConcluir = nullptr;
    QWidget* pnLancarCaixa = nullptr;
    QWidget* pnSair = nullptr;
    QPushButton* BtnNovo = nullptr;
    QPushButton* BtnAlterar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QPushButton* BtnInutilizar = nullptr;
    QPushButton* BtnImprimir = nullptr;
    QPushButton* BtnCCe = nullptr;
    QPushButton* BtnEmail = nullptr;
    QPushButton* BtnConcluir = nullptr;
    QPushButton* BtnLancarCaixa = nullptr;
    QPushButton* BtnSair = nullptr;
    int inNotaFiscal = 0;

protected:
    void keyPressEvent(QKeyEvent* AEvento) override;
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;
    void showEvent(QShowEvent* AEvento) override;

private:
    void CarregarClientes();
    void CarregarItens();
    void LinhaMudou();
    // The selected document's sale when the user may alter NF-e; else 0 (ASemPermissao shown when
    // the right is missing).
    int SelecionadaParaAlterar(const QString& ASemPermissao);
    // The company has no environment: its one message shown, true (nothing asks the authority).
    bool SemAmbiente();
    void AbrirAssistente(const TAberturaCadNFe& AAbertura, QWidget* APainel);
    // What the cancellation and the correction letter check first: the right, the environment,
    // the file, a transmitted document not cancelled (no register: no request to the authority
    // needs one; money a cancellation must hand back waits for one). The row, or nothing after the
    // message (ATituloCancelada empty: a warning, else an information with that title).
    std::optional<TDocumentoNFe> DocumentoParaEvento(bool APermitido, const QString& ASemPermissao, const QString& ANaoEnviada,
                                                     const QString& ATituloNaoEnviada, const QString& ATituloCancelada);
    [[nodiscard]] QDate Data(const QLineEdit* AEdit) const;
    void Erro(const QString& AContexto, const std::exception& AErro);

    TFiltroNotaFiscal FFiltro;
    QStandardItemModel* FDocumentos = nullptr;
    QStandardItemModel* FItens = nullptr;
    bool FMostrado = false;
};
