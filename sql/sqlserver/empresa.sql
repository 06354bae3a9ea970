-- ConsultaIxo: company database, SQL Server version.
--
-- The same tables, keys and views as sql/sqlite/empresa.sql, for trying the program against a
-- scratch SQL Server database. Run it inside an empty database (see sql/README.md):
--   sqlcmd -S <server> -d <DATABASE> -E -i empresa.sql
-- Create the database with a case-insensitive collation (for instance Modern_Spanish_CI_AS):
-- the program compares names and keys without regard to letter case.
-- Differences from the SQLite file: views over one table are updatable without triggers here,
-- the voucher key of MV_CPTE_ELECTRONICOS is made of persisted computed columns, and the
-- identity columns use IDENTITY(1,1).

SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;
SET ANSI_PADDING ON;
GO

-- Configuration by group and key (read by Cfg, written by GrabaDfg).
CREATE TABLE dbo.TA_CONFIGURACION (
    GRUPO           VARCHAR(50)   NOT NULL CONSTRAINT DF_TA_CONFIGURACION_GRUPO DEFAULT ('DATOS'),
    CLAVE           VARCHAR(100)  NOT NULL,
    VALOR           VARCHAR(1000) NULL,
    valoraux        VARCHAR(1000) NULL,
    PoliticaNegocio BIT NULL CONSTRAINT DF_TA_CONFIGURACION_PoliticaNegocio DEFAULT (0),
    CONSTRAINT PK_TA_CONFIGURACION PRIMARY KEY (CLAVE, GRUPO)
);
GO

-- Business units; usaixo marks a unit that issues electronic vouchers with its own CUIT and files.
CREATE TABLE dbo.TA_UNIDADNEGOCIO (
    Codigo      VARCHAR(4)   NOT NULL,
    Descripcion VARCHAR(100) NULL,
    usaixo      BIT NOT NULL CONSTRAINT DF_TA_UNIDADNEGOCIO_usaixo DEFAULT (0),
    Cuit        VARCHAR(20)  NULL,
    RUTA_CRT    VARCHAR(260) NULL,
    RUTA_KEY    VARCHAR(260) NULL,
    CONSTRAINT PK_TA_UNIDADNEGOCIO PRIMARY KEY (Codigo)
);
GO
CREATE VIEW dbo.V_TA_UNIDADNEGOCIO AS SELECT * FROM dbo.TA_UNIDADNEGOCIO;
GO

-- The suite's document types (codes right-aligned to four characters).
CREATE TABLE dbo.TA_TIPODOCUMENTO (
    CODIGO      VARCHAR(4)  NOT NULL,
    DESCRIPCION VARCHAR(50) NULL,
    CONSTRAINT PK_TA_TIPODOCUMENTO PRIMARY KEY (CODIGO)
);
GO

-- Chart of accounts. TIPOVISTA 'CL' marks a customer account; CONFIDENCIAL hides the account
-- (and every entry that touches it) from non-administrators.
CREATE TABLE dbo.MA_CUENTAS (
    CODIGO       VARCHAR(15)  NOT NULL,
    DESCRIPCION  VARCHAR(100) NULL,
    TIPOVISTA    VARCHAR(4)   NULL,
    IMPUTABLE    BIT NOT NULL CONSTRAINT DF_MA_CUENTAS_IMPUTABLE DEFAULT (1),
    CONFIDENCIAL BIT NOT NULL CONSTRAINT DF_MA_CUENTAS_CONFIDENCIAL DEFAULT (0),
    CONSTRAINT PK_MA_CUENTAS PRIMARY KEY (CODIGO)
);
GO

-- Accounts enabled per branch.
CREATE TABLE dbo.ma_cuentassuc (
    CODIGO   VARCHAR(15) NOT NULL,
    SUCURSAL INT NOT NULL,
    CONSTRAINT PK_ma_cuentassuc PRIMARY KEY (CODIGO, SUCURSAL)
);
GO

-- Customers and suppliers; Codigo is the account of the customer or supplier.
CREATE TABLE dbo.VT_CLIENTES (
    Codigo           VARCHAR(15)  NOT NULL,
    razon_social     VARCHAR(100) NULL,
    NUMERO_DOCUMENTO VARCHAR(20)  NULL,
    TIPO_DOCUMENTO   VARCHAR(4)   NULL,
    iva              VARCHAR(4)   NULL,
    CODIGOOPCIONAL   VARCHAR(15)  NULL,
    CONTACTO         VARCHAR(100) NULL,
    CONSTRAINT PK_VT_CLIENTES PRIMARY KEY (Codigo)
);
CREATE INDEX IX_VT_CLIENTES_DOCUMENTO ON dbo.VT_CLIENTES (NUMERO_DOCUMENTO);
GO

CREATE TABLE dbo.VT_PROVEEDORES (
    Codigo           VARCHAR(15)  NOT NULL,
    razon_social     VARCHAR(100) NULL,
    NUMERO_DOCUMENTO VARCHAR(20)  NULL,
    TIPO_DOCUMENTO   VARCHAR(4)   NULL,
    iva              VARCHAR(4)   NULL,
    CODIGOOPCIONAL   VARCHAR(15)  NULL,
    CONSTRAINT PK_VT_PROVEEDORES PRIMARY KEY (Codigo)
);
CREATE INDEX IX_VT_PROVEEDORES_DOCUMENTO ON dbo.VT_PROVEEDORES (NUMERO_DOCUMENTO);
GO

-- Marking an account as a customer account ('CL') opens its customer record, named after the
-- account, so that the customers table shows it from then on.
CREATE TRIGGER dbo.TR_MA_CUENTAS_CLIENTE ON dbo.MA_CUENTAS AFTER UPDATE AS
BEGIN
    SET NOCOUNT ON;
    IF UPDATE(TIPOVISTA)
        INSERT INTO dbo.VT_CLIENTES (Codigo, razon_social)
        SELECT i.CODIGO, i.DESCRIPCION
        FROM inserted i LEFT JOIN deleted d ON d.CODIGO = i.CODIGO
        WHERE UPPER(LTRIM(RTRIM(i.TIPOVISTA))) = 'CL'
          AND UPPER(LTRIM(RTRIM(ISNULL(d.TIPOVISTA, '')))) <> 'CL'
          AND NOT EXISTS (SELECT 1 FROM dbo.VT_CLIENTES c WHERE c.Codigo = i.CODIGO);
END;
GO

-- Sales posting settings per sales reason: repuestos is the sales account, DFI_IVARI the VAT one.
CREATE TABLE dbo.TA_INPUT_VENTAS (
    IdMotivoVta VARCHAR(4)   NOT NULL,
    Descripcion VARCHAR(100) NULL,
    repuestos   VARCHAR(15)  NULL,
    DFI_IVARI   VARCHAR(15)  NULL,
    CONSTRAINT PK_TA_INPUT_VENTAS PRIMARY KEY (IdMotivoVta)
);
GO
CREATE VIEW dbo.V_TA_INPUT_VENTAS AS SELECT * FROM dbo.TA_INPUT_VENTAS;
GO

-- Application users; Password holds the helper library's encoded form, SISTEMA the program family.
CREATE TABLE dbo.TA_USUARIOS (
    NOMBRE        VARCHAR(50)  NOT NULL,
    SISTEMA       VARCHAR(10)  NOT NULL,
    Password      VARCHAR(255) NULL,
    Administrador SMALLINT NOT NULL CONSTRAINT DF_TA_USUARIOS_Administrador DEFAULT (0),
    CONSTRAINT PK_TA_USUARIOS PRIMARY KEY (NOMBRE, SISTEMA)
);
GO

-- Menu entries of the suite and the tasks assigned to each user.
CREATE TABLE dbo.TA_MENU (
    Clave   VARCHAR(20)  NOT NULL,
    Proceso VARCHAR(100) NULL,
    Nombre  VARCHAR(100) NULL,
    CONSTRAINT PK_TA_MENU PRIMARY KEY (Clave)
);
CREATE TABLE dbo.TA_TAREAS (
    USUARIO VARCHAR(50) NOT NULL,
    TAREA   VARCHAR(20) NOT NULL,
    CONSTRAINT PK_TA_TAREAS PRIMARY KEY (USUARIO, TAREA)
);
GO

-- Electronic vouchers as AFIP authorised them. IdComprobante is the 13-character key
-- point of sale (4) + number (8) + letter (1); the voucher key columns are derived from it so
-- that the same voucher cannot be recorded twice.
CREATE TABLE dbo.MV_CPTE_ELECTRONICOS (
    ID                    INT IDENTITY(1,1) NOT NULL,
    IdRequerimiento       VARCHAR(30)  NULL,
    CantReg               INT NULL,
    Presta_Serv           SMALLINT NULL,
    TC                    VARCHAR(4)   NOT NULL,
    IdComprobante         VARCHAR(20)  NOT NULL,
    Tipo_Doc              SMALLINT NULL,
    Nro_Doc               VARCHAR(20)  NULL,
    Tipo_Cpte             SMALLINT NULL,
    Punto_Vta             INT NULL,
    Cpte_Desde            VARCHAR(20)  NULL,
    Cpte_Hasta            VARCHAR(20)  NULL,
    Imp_Total             DECIMAL(18,4) NULL,
    Imp_NoGrav            DECIMAL(18,4) NULL,
    Imp_NetoGrav          DECIMAL(18,4) NULL,
    Imp_ImpuestoLiquidado DECIMAL(18,4) NULL,
    Imp_Impuestos_Rni     DECIMAL(18,4) NULL,
    Imp_OPExentas         DECIMAL(18,4) NULL,
    Fh_Serv_Desde         DATETIME NULL,
    Fh_Serv_Hasta         DATETIME NULL,
    Fh_Vto                DATETIME NULL,
    Fecha_Cpte            DATETIME NULL,
    Resultado             VARCHAR(2)   NULL,
    Motivo                VARCHAR(250) NULL,
    CAE                   VARCHAR(20)  NULL,
    Error                 VARCHAR(500) NULL,
    VtoCAE                DATETIME NULL,
    SUCURSAL              AS CONVERT(VARCHAR(4), SUBSTRING(IdComprobante, 1, 4)) PERSISTED,
    NUMERO                AS CONVERT(VARCHAR(8), SUBSTRING(IdComprobante, 5, 8)) PERSISTED,
    LETRA                 AS CONVERT(VARCHAR(1), SUBSTRING(IdComprobante, 13, 1)) PERSISTED,
    CONSTRAINT PK_MV_CPTE_ELECTRONICOS PRIMARY KEY (ID),
    CONSTRAINT UQ_MV_CPTE_ELECTRONICOS UNIQUE (TC, SUCURSAL, NUMERO, LETRA)
);
CREATE INDEX IX_MV_CPTE_ELECTRONICOS_REQ ON dbo.MV_CPTE_ELECTRONICOS (IdRequerimiento);
GO
CREATE VIEW dbo.V_MV_CPTE_ELECTRONICOS AS SELECT * FROM dbo.MV_CPTE_ELECTRONICOS;
GO

-- Accounting entry lines. An entry is numbered within its accounting period, operating month
-- and record type; a line number (SECUENCIA) appears once per entry.
CREATE TABLE dbo.MV_ASIENTOS (
    Fecha               DATETIME NULL,
    FechaSubDiario      DATETIME NULL,
    MES_OPERATIVO       SMALLINT NOT NULL,
    Periodo             INT NOT NULL CONSTRAINT DF_MV_ASIENTOS_Periodo DEFAULT (0),
    tc                  VARCHAR(4)   NULL,
    Sucursal            VARCHAR(4)   NULL,
    Numero              VARCHAR(8)   NULL,
    letra               VARCHAR(1)   NULL,
    CABIMPORTE          DECIMAL(18,4) NULL,
    Tipo_Reg            VARCHAR(10)  NOT NULL CONSTRAINT DF_MV_ASIENTOS_Tipo_Reg DEFAULT (''),
    Cuenta              VARCHAR(15)  NULL,
    Secuencia           INT NOT NULL,
    [numero asiento]    INT NOT NULL,
    DETALLE             VARCHAR(250) NULL,
    CabCuenta           VARCHAR(15)  NULL,
    CabNombre           VARCHAR(100) NULL,
    CabCUIT             VARCHAR(20)  NULL,
    CabCondIVA          VARCHAR(4)   NULL,
    LIVA_TIPO           VARCHAR(10)  NULL,
    LIVA_TOTAL          DECIMAL(18,4) NULL,
    LIVA_IMPNETONGRAV   DECIMAL(18,4) NULL,
    LIVA_IMPNETOGRAV    DECIMAL(18,4) NULL,
    LIVA_ImpIVA         DECIMAL(18,4) NULL,
    LIVA_ImpIVA2        DECIMAL(18,4) NULL,
    LIVA_ImpIVA3        DECIMAL(18,4) NULL,
    LIVA_ImpIVA4        DECIMAL(18,4) NULL,
    LIVA_ALICIVA        DECIMAL(18,4) NULL,
    LIVA_IMPIVAREC      DECIMAL(18,4) NULL,
    LIVA_ALICIVAREC     DECIMAL(18,4) NULL,
    LIVA_RET_GANANCIAS  DECIMAL(18,4) NULL,
    LIVA_RET_IBTOS      DECIMAL(18,4) NULL,
    LIVA_RET_PERC       DECIMAL(18,4) NULL,
    [DEBE-HABER]        VARCHAR(1)   NULL,
    Importe             DECIMAL(18,4) NULL,
    Moneda              VARCHAR(4)   NULL,
    Cotizacion          DECIMAL(18,6) NULL,
    idcajas             VARCHAR(4)   NULL,
    FechaHora_Grabacion DATETIME NULL,
    usuario_logeado     VARCHAR(50)  NULL,
    UNegocio            VARCHAR(4)   NULL,
    IDMOTIVO            VARCHAR(4)   NULL,
    NROCAI              VARCHAR(20)  NULL,
    FHVTOCAI            DATETIME NULL,
    CONSTRAINT PK_MV_ASIENTOS PRIMARY KEY (Periodo, MES_OPERATIVO, Tipo_Reg, [numero asiento], Secuencia)
);
-- Entries are looked up by the voucher they record.
CREATE INDEX IX_MV_ASIENTOS_CPTE ON dbo.MV_ASIENTOS (tc, Sucursal, Numero, letra, Secuencia);
GO

-- Cost-centre allocation of entry lines; numbered like the entries.
CREATE TABLE dbo.MV_ASIENTOSCCOSTO (
    PERIODO          INT NOT NULL CONSTRAINT DF_MV_ASIENTOSCCOSTO_PERIODO DEFAULT (0),
    MES_OPERATIVO    SMALLINT NOT NULL,
    TIPO_REG         VARCHAR(10) NOT NULL CONSTRAINT DF_MV_ASIENTOSCCOSTO_TIPO_REG DEFAULT (''),
    [NUMERO ASIENTO] INT NOT NULL,
    SECUENCIA        INT NOT NULL,
    CCOSTO           VARCHAR(10) NOT NULL,
    CUENTA           VARCHAR(15) NULL,
    [DEBE-HABER]     VARCHAR(1)  NULL,
    IMPORTE          DECIMAL(18,4) NULL,
    FECHA            DATETIME NULL,
    CONSTRAINT PK_MV_ASIENTOSCCOSTO PRIMARY KEY (PERIODO, MES_OPERATIVO, TIPO_REG, [NUMERO ASIENTO], SECUENCIA, CCOSTO)
);
GO

-- Cash registers (codes right-aligned to four characters).
CREATE TABLE dbo.TA_CAJAS (
    IdCajas      VARCHAR(4)  NOT NULL,
    Descripcion  VARCHAR(50) NULL,
    CONFIDENCIAL BIT NOT NULL CONSTRAINT DF_TA_CAJAS_CONFIDENCIAL DEFAULT (0),
    CONSTRAINT PK_TA_CAJAS PRIMARY KEY (IdCajas)
);
GO
CREATE VIEW dbo.V_TA_Cajas AS SELECT * FROM dbo.TA_CAJAS;
GO

-- Deposits and article families: only the restricted views of the synonym filter use them here.
CREATE TABLE dbo.TA_DEPOSITO (
    IdDeposito   VARCHAR(4)   NOT NULL,
    Descripcion  VARCHAR(100) NULL,
    CONFIDENCIAL BIT NOT NULL CONSTRAINT DF_TA_DEPOSITO_CONFIDENCIAL DEFAULT (0),
    CONSTRAINT PK_TA_DEPOSITO PRIMARY KEY (IdDeposito)
);
GO
CREATE VIEW dbo.V_TA_DEPOSITO AS SELECT * FROM dbo.TA_DEPOSITO;
GO

CREATE TABLE dbo.TA_FAMILIAS (
    IdFamilia    VARCHAR(4)   NOT NULL,
    Descripcion  VARCHAR(100) NULL,
    CONFIDENCIAL BIT NOT NULL CONSTRAINT DF_TA_FAMILIAS_CONFIDENCIAL DEFAULT (0),
    CONSTRAINT PK_TA_FAMILIAS PRIMARY KEY (IdFamilia)
);
GO
CREATE VIEW dbo.V_TA_FAMILIAS AS SELECT * FROM dbo.TA_FAMILIAS;
GO

-- Daily movements per account, and per account and cost centre.
CREATE TABLE dbo.AC_CUENTASDIARIO (
    CUENTA VARCHAR(15) NOT NULL,
    FECHA  DATETIME NOT NULL,
    DEBE   DECIMAL(18,4) NOT NULL CONSTRAINT DF_AC_CUENTASDIARIO_DEBE DEFAULT (0),
    HABER  DECIMAL(18,4) NOT NULL CONSTRAINT DF_AC_CUENTASDIARIO_HABER DEFAULT (0),
    CONSTRAINT PK_AC_CUENTASDIARIO PRIMARY KEY (CUENTA, FECHA)
);
CREATE TABLE dbo.AC_CUENTASDIARIO_CCOSTO (
    CUENTA VARCHAR(15) NOT NULL,
    FECHA  DATETIME NOT NULL,
    CCOSTO VARCHAR(10) NOT NULL,
    DEBE   DECIMAL(18,4) NOT NULL CONSTRAINT DF_AC_CUENTASDIARIO_CCOSTO_DEBE DEFAULT (0),
    HABER  DECIMAL(18,4) NOT NULL CONSTRAINT DF_AC_CUENTASDIARIO_CCOSTO_HABER DEFAULT (0),
    CONSTRAINT PK_AC_CUENTASDIARIO_CCOSTO PRIMARY KEY (CUENTA, FECHA, CCOSTO)
);
GO

-- Action log of the suite (failed log-in tries among others).
CREATE TABLE dbo.MV_CPTEACCIONES (
    ID            INT IDENTITY(1,1) NOT NULL,
    TC            VARCHAR(4)   NULL,
    IdComprobante VARCHAR(50)  NULL,
    IdComplemento INT NULL CONSTRAINT DF_MV_CPTEACCIONES_IdComplemento DEFAULT (0),
    Tipo_accion   VARCHAR(2)   NULL,
    FECHAHORA     DATETIME NULL,
    Usuario       VARCHAR(50)  NULL,
    PC            VARCHAR(100) NULL,
    SYSTEMUSER    VARCHAR(255) NULL,
    Proceso       VARCHAR(255) NULL,
    ProcesoLote   VARCHAR(50)  NULL,
    Cuenta        VARCHAR(15)  NULL,
    CONSTRAINT PK_MV_CPTEACCIONES PRIMARY KEY (ID)
);
GO
CREATE VIEW dbo.V_MV_CPTEACCIONES AS SELECT * FROM dbo.MV_CPTEACCIONES;
GO

-- One row per run of a program of the suite.
CREATE TABLE dbo.Control_Acceso (
    ID            INT IDENTITY(1,1) NOT NULL,
    Maquina       VARCHAR(100) NULL,
    Usuario       VARCHAR(50)  NULL,
    Formulario    VARCHAR(100) NULL,
    Tarea         VARCHAR(100) NULL,
    Ingreso       DATETIME NULL,
    NombreUsuario VARCHAR(50)  NULL,
    CONSTRAINT PK_Control_Acceso PRIMARY KEY (ID)
);
GO

-- Failed statements of the shared module (the batch text can be long).
CREATE TABLE dbo.AUX_ERR (
    ID          INT IDENTITY(1,1) NOT NULL,
    Proceso     VARCHAR(100) NULL,
    fecha       DATETIME NULL,
    Error       INT NULL,
    Descripcion VARCHAR(250) NULL,
    Sql         VARCHAR(MAX) NULL,
    PC          VARCHAR(100) NULL,
    Usuario     VARCHAR(50)  NULL,
    CONSTRAINT PK_AUX_ERR PRIMARY KEY (ID)
);
GO

-- What a non-administrator sees. Each view reads one base table, so it takes INSERT, UPDATE and
-- DELETE directly (SS_MV_ASIENTOS too: its subquery only filters).
CREATE VIEW dbo.SS_MA_CUENTAS AS
    SELECT * FROM dbo.MA_CUENTAS WHERE CONFIDENCIAL = 0;
GO
-- An entry that touches a confidential account is hidden whole, so no one sees half an entry.
CREATE VIEW dbo.SS_MV_ASIENTOS AS
    SELECT a.* FROM dbo.MV_ASIENTOS a
    WHERE NOT EXISTS (
        SELECT 1 FROM dbo.MV_ASIENTOS b INNER JOIN dbo.MA_CUENTAS c ON c.CODIGO = b.Cuenta
        WHERE c.CONFIDENCIAL = 1 AND b.Periodo = a.Periodo AND b.MES_OPERATIVO = a.MES_OPERATIVO
          AND b.Tipo_Reg = a.Tipo_Reg AND b.[numero asiento] = a.[numero asiento]);
GO
CREATE VIEW dbo.SS_V_TA_CAJAS AS
    SELECT * FROM dbo.TA_CAJAS WHERE CONFIDENCIAL = 0;
GO
CREATE VIEW dbo.SS_V_TA_DEPOSITO AS
    SELECT * FROM dbo.TA_DEPOSITO WHERE CONFIDENCIAL = 0;
GO
CREATE VIEW dbo.SS_V_TA_FAMILIAS AS
    SELECT * FROM dbo.TA_FAMILIAS WHERE CONFIDENCIAL = 0;
GO
CREATE VIEW dbo.SS_AC_CUENTASDIARIO AS
    SELECT d.* FROM dbo.AC_CUENTASDIARIO d
    WHERE NOT EXISTS (SELECT 1 FROM dbo.MA_CUENTAS c WHERE c.CODIGO = d.CUENTA AND c.CONFIDENCIAL = 1);
GO
CREATE VIEW dbo.SS_AC_CUENTAS_DIARIO_CCOSTO AS
    SELECT d.* FROM dbo.AC_CUENTASDIARIO_CCOSTO d
    WHERE NOT EXISTS (SELECT 1 FROM dbo.MA_CUENTAS c WHERE c.CODIGO = d.CUENTA AND c.CONFIDENCIAL = 1);
GO
