#pragma once

// The price-table register ("Tabela de Preços", TPRECO): name, date, the group and subgroup
// filters, the price adjustment, and in the box "Produtos da Tabela de Preço" the table's items
// with the runs of TTabelaPrecoLogica ("Gerar Tabela", "Recalcular Preço", "Excluir Tudo",
// "Cancelar Processo"). While a run goes on every other action is disabled and the window
// refuses to close.

#include <memory>

#include "catalogue/cadastro/TfrmBaseCadastro.h"
#include "catalogue/tabelapreco/TTabelaPrecoLogica.h"

class QGroupBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class TCampoData;
class TCampoNumero;
class TCampoOpcoes;
class TCampoTexto;
class TEditCodigoPesquisa;

class TFrmCadTabelaPreco : public TfrmBaseCadastro, public ITabelaPrecoJanela
{
    Q_OBJECT

public:
    explicit TFrmCadTabelaPreco(QWidget* AOwner = nullptr);
    ~TFrmCadTabelaPreco() override;

    void ConfigurarCamposTabela() override;
    void QryCadastroNewRecord() override;

    // The register's buttons with their extra steps (the item and discount lists follow).
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnEditarClick() override;
    void btnNovoClick() override;
    void btnExcluirClick() override;
    void btnSairClick() override;

    // F9 in the item grid: the input box "Localizar REFERÊNCIA".
    void LocalizarReferencia();
    // The rule of entering the items box; false when the entry is refused.
    bool EntrarProdutos();

    [[nodiscard]] TTabelaPrecoLogica& Processos() { return *FProcessos; }

    // ITabelaPrecoJanela
    void Executando(bool AExecutando) override;
    void Progresso(int AValor, int AMaximo) override;
    void ProcessarMensagens() override;

    TCampoTexto* edtCodigo = nullptr;
    TCampoData* edtData = nullptr;
    TCampoTexto* edtNome = nullptr;
    QGroupBox* rgGrupo = nullptr;
    QRadioButton* rbGrupoTodos = nullptr;
    QRadioButton* rbGrupoSelecionar = nullptr;
    TEditCodigoPesquisa* edtGrupo = nullptr;
    QGroupBox* rgSubGrupo = nullptr;
    QRadioButton* rbSubGrupoTodos = nullptr;
    QRadioButton* rbSubGrupoSelecionar = nullptr;
    TEditCodigoPesquisa* edtSubGrupo = nullptr;
    TCampoOpcoes* rgAjusteTipo = nullptr;
    TCampoNumero* edtAjusteValor = nullptr;
    TCampoOpcoes* rgAtivo = nullptr;
    QGroupBox* gbProdutos = nullptr;
    QProgressBar* pbProgresso = nullptr;
    QPushButton* btnGerarTabela = nullptr;
    QPushButton* btnRecalcular = nullptr;
    QPushButton* btnExcluirTudo = nullptr;
    QPushButton* btnCancelarProcesso = nullptr;
    QTableView* grdItens = nullptr;
    EditBuffer* QryItens = nullptr;
    EditBuffer* QryDescontos = nullptr;

protected:
    bool FormCloseQuery() override { return !FProcessos->bImportando(); }
    bool eventFilter(QObject* AObjeto, QEvent* AEvento) override;

private:
    void AbrirDetalhes();
    void HabilitarOperacoes();
    void FocoMudou(QWidget* AAntigo, QWidget* ANovo);

    std::unique_ptr<TTabelaPrecoLogica> FProcessos;
    int nTabelaPreco = 0;
    QString FCodProduto;
};
