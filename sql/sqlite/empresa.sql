-- ConsultaIxo: company database, embedded store (SQLite).
--
-- The tables and views this program reads and writes in the suite's company database, with the
-- keys the suite keeps. The SQL Server version of the same schema is sql/sqlserver/empresa.sql;
-- keep the two in step (sql/README.md lists the differences).
--
-- Conventions of this file:
-- * Text columns are VARCHAR(n) COLLATE NOCASE: the suite's databases compare text without
--   regard to letter case (the program reads key 'TituloClientes' stored as 'TITULOCLIENTES',
--   users by name as typed...). The declared length is what the provider enforces (error 8152).
-- * Dates are DATETIME and hold ISO text 'YYYY-MM-DD HH:MM:SS'; amounts are DECIMAL(18,4).
-- * Views named V_... pass a base table through. SQLite views are read-only, so every view the
--   program (or a set-up script) writes through has INSTEAD OF triggers; a column left out of
--   such an INSERT arrives in the trigger as NULL, so the triggers apply the base defaults.
-- * SS_... views are what a non-administrator sees (the data-access layer's synonym filter):
--   rows flagged CONFIDENCIAL, or entries touching a confidential account, are hidden.
-- * Foreign keys are not declared: the suite loads its tables in any order.

-- Configuration by group and key (read by Cfg, written by GrabaDfg).
CREATE TABLE TA_CONFIGURACION (
    GRUPO           VARCHAR(50)   COLLATE NOCASE NOT NULL DEFAULT 'DATOS',
    CLAVE           VARCHAR(100)  COLLATE NOCASE NOT NULL,
    VALOR           VARCHAR(1000) COLLATE NOCASE,
    valoraux        VARCHAR(1000) COLLATE NOCASE,
    PoliticaNegocio BIT DEFAULT 0,
    CONSTRAINT PK_TA_CONFIGURACION PRIMARY KEY (CLAVE, GRUPO)
);

-- Business units; usaixo marks a unit that issues electronic vouchers with its own CUIT and files.
CREATE TABLE TA_UNIDADNEGOCIO (
    Codigo      VARCHAR(4)   COLLATE NOCASE NOT NULL,
    Descripcion VARCHAR(100) COLLATE NOCASE,
    usaixo      BIT NOT NULL DEFAULT 0,
    Cuit        VARCHAR(20)  COLLATE NOCASE,
    RUTA_CRT    VARCHAR(260) COLLATE NOCASE,
    RUTA_KEY    VARCHAR(260) COLLATE NOCASE,
    CONSTRAINT PK_TA_UNIDADNEGOCIO PRIMARY KEY (Codigo)
);
CREATE VIEW V_TA_UNIDADNEGOCIO AS SELECT * FROM TA_UNIDADNEGOCIO;
CREATE TRIGGER TI_V_TA_UNIDADNEGOCIO INSTEAD OF INSERT ON V_TA_UNIDADNEGOCIO
BEGIN
    INSERT INTO TA_UNIDADNEGOCIO (Codigo, Descripcion, usaixo, Cuit, RUTA_CRT, RUTA_KEY)
    VALUES (NEW.Codigo, NEW.Descripcion, COALESCE(NEW.usaixo, 0), NEW.Cuit, NEW.RUTA_CRT, NEW.RUTA_KEY);
END;

-- The suite's document types (codes right-aligned to four characters).
CREATE TABLE TA_TIPODOCUMENTO (
    CODIGO      VARCHAR(4)  COLLATE NOCASE NOT NULL,
    DESCRIPCION VARCHAR(50) COLLATE NOCASE,
    CONSTRAINT PK_TA_TIPODOCUMENTO PRIMARY KEY (CODIGO)
);

-- Chart of accounts. TIPOVISTA 'CL' marks a customer account; CONFIDENCIAL hides the account
-- (and every entry that touches it) from non-administrators.
CREATE TABLE MA_CUENTAS (
    CODIGO       VARCHAR(15)  COLLATE NOCASE NOT NULL,
    DESCRIPCION  VARCHAR(100) COLLATE NOCASE,
    TIPOVISTA    VARCHAR(4)   COLLATE NOCASE,
    IMPUTABLE    BIT NOT NULL DEFAULT 1,
    CONFIDENCIAL BIT NOT NULL DEFAULT 0,
    CONSTRAINT PK_MA_CUENTAS PRIMARY KEY (CODIGO)
);

-- Accounts enabled per branch.
CREATE TABLE ma_cuentassuc (
    CODIGO   VARCHAR(15) COLLATE NOCASE NOT NULL,
    SUCURSAL INT NOT NULL,
    CONSTRAINT PK_ma_cuentassuc PRIMARY KEY (CODIGO, SUCURSAL)
);

-- Customers and suppliers; Codigo is the account of the customer or supplier.
CREATE TABLE VT_CLIENTES (
    Codigo           VARCHAR(15)  COLLATE NOCASE NOT NULL,
    razon_social     VARCHAR(100) COLLATE NOCASE,
    NUMERO_DOCUMENTO VARCHAR(20)  COLLATE NOCASE,
    TIPO_DOCUMENTO   VARCHAR(4)   COLLATE NOCASE,
    iva              VARCHAR(4)   COLLATE NOCASE,
    CODIGOOPCIONAL   VARCHAR(15)  COLLATE NOCASE,
    CONTACTO         VARCHAR(100) COLLATE NOCASE,
    CONSTRAINT PK_VT_CLIENTES PRIMARY KEY (Codigo)
);
CREATE INDEX IX_VT_CLIENTES_DOCUMENTO ON VT_CLIENTES (NUMERO_DOCUMENTO);
-- Lookups by document compare the trimmed value (LTRIM(RTRIM(NUMERO_DOCUMENTO)) = '...'), once
-- or more per voucher of a query; without this index each one reads the whole table.
CREATE INDEX IX_VT_CLIENTES_DOCUMENTO_RECORTADO ON VT_CLIENTES (LTRIM(RTRIM(NUMERO_DOCUMENTO)) COLLATE NOCASE);

CREATE TABLE VT_PROVEEDORES (
    Codigo           VARCHAR(15)  COLLATE NOCASE NOT NULL,
    razon_social     VARCHAR(100) COLLATE NOCASE,
    NUMERO_DOCUMENTO VARCHAR(20)  COLLATE NOCASE,
    TIPO_DOCUMENTO   VARCHAR(4)   COLLATE NOCASE,
    iva              VARCHAR(4)   COLLATE NOCASE,
    CODIGOOPCIONAL   VARCHAR(15)  COLLATE NOCASE,
    CONSTRAINT PK_VT_PROVEEDORES PRIMARY KEY (Codigo)
);
CREATE INDEX IX_VT_PROVEEDORES_DOCUMENTO ON VT_PROVEEDORES (NUMERO_DOCUMENTO);
CREATE INDEX IX_VT_PROVEEDORES_DOCUMENTO_RECORTADO ON VT_PROVEEDORES (LTRIM(RTRIM(NUMERO_DOCUMENTO)) COLLATE NOCASE);

-- Marking an account as a customer account ('CL') opens its customer record, named after the
-- account, so that the customers table shows it from then on.
CREATE TRIGGER TR_MA_CUENTAS_CLIENTE AFTER UPDATE OF TIPOVISTA ON MA_CUENTAS
WHEN UPPER(TRIM(NEW.TIPOVISTA)) = 'CL' AND UPPER(TRIM(COALESCE(OLD.TIPOVISTA, ''))) <> 'CL'
BEGIN
    INSERT INTO VT_CLIENTES (Codigo, razon_social)
    SELECT NEW.CODIGO, NEW.DESCRIPCION
    WHERE NOT EXISTS (SELECT 1 FROM VT_CLIENTES WHERE Codigo = NEW.CODIGO);
END;

-- Sales posting settings per sales reason: repuestos is the sales account, DFI_IVARI the VAT one.
CREATE TABLE TA_INPUT_VENTAS (
    IdMotivoVta VARCHAR(4)   COLLATE NOCASE NOT NULL,
    Descripcion VARCHAR(100) COLLATE NOCASE,
    repuestos   VARCHAR(15)  COLLATE NOCASE,
    DFI_IVARI   VARCHAR(15)  COLLATE NOCASE,
    CONSTRAINT PK_TA_INPUT_VENTAS PRIMARY KEY (IdMotivoVta)
);
CREATE VIEW V_TA_INPUT_VENTAS AS SELECT * FROM TA_INPUT_VENTAS;
CREATE TRIGGER TI_V_TA_INPUT_VENTAS INSTEAD OF INSERT ON V_TA_INPUT_VENTAS
BEGIN
    INSERT INTO TA_INPUT_VENTAS (IdMotivoVta, Descripcion, repuestos, DFI_IVARI)
    VALUES (NEW.IdMotivoVta, NEW.Descripcion, NEW.repuestos, NEW.DFI_IVARI);
END;

-- Application users; Password holds the helper library's encoded form, SISTEMA the program family.
CREATE TABLE TA_USUARIOS (
    NOMBRE        VARCHAR(50)  COLLATE NOCASE NOT NULL,
    SISTEMA       VARCHAR(10)  COLLATE NOCASE NOT NULL,
    Password      VARCHAR(255) COLLATE NOCASE,
    Administrador SMALLINT NOT NULL DEFAULT 0,
    CONSTRAINT PK_TA_USUARIOS PRIMARY KEY (NOMBRE, SISTEMA)
);

-- Menu entries of the suite and the tasks assigned to each user.
CREATE TABLE TA_MENU (
    Clave   VARCHAR(20)  COLLATE NOCASE NOT NULL,
    Proceso VARCHAR(100) COLLATE NOCASE,
    Nombre  VARCHAR(100) COLLATE NOCASE,
    CONSTRAINT PK_TA_MENU PRIMARY KEY (Clave)
);
-- USUARIO compares ignoring trailing blanks (the task lookup sends the name followed by a
-- blank, which SQL Server pads away); SQLite has no collation that also ignores letter case.
CREATE TABLE TA_TAREAS (
    USUARIO VARCHAR(50) COLLATE RTRIM NOT NULL,
    TAREA   VARCHAR(20) COLLATE NOCASE NOT NULL,
    CONSTRAINT PK_TA_TAREAS PRIMARY KEY (USUARIO, TAREA)
);

-- Electronic vouchers as AFIP authorised them. IdComprobante is the 13-character key
-- point of sale (4) + number (8) + letter (1); the voucher key columns are derived from it so
-- that the same voucher cannot be recorded twice.
CREATE TABLE MV_CPTE_ELECTRONICOS (
    ID                    INTEGER PRIMARY KEY AUTOINCREMENT,
    IdRequerimiento       VARCHAR(30)  COLLATE NOCASE,
    CantReg               INT,
    Presta_Serv           SMALLINT,
    TC                    VARCHAR(4)   COLLATE NOCASE NOT NULL,
    IdComprobante         VARCHAR(20)  COLLATE NOCASE NOT NULL,
    Tipo_Doc              SMALLINT,
    Nro_Doc               VARCHAR(20)  COLLATE NOCASE,
    Tipo_Cpte             SMALLINT,
    Punto_Vta             INT,
    Cpte_Desde            VARCHAR(20)  COLLATE NOCASE,
    Cpte_Hasta            VARCHAR(20)  COLLATE NOCASE,
    Imp_Total             DECIMAL(18,4),
    Imp_NoGrav            DECIMAL(18,4),
    Imp_NetoGrav          DECIMAL(18,4),
    Imp_ImpuestoLiquidado DECIMAL(18,4),
    Imp_Impuestos_Rni     DECIMAL(18,4),
    Imp_OPExentas         DECIMAL(18,4),
    Fh_Serv_Desde         DATETIME,
    Fh_Serv_Hasta         DATETIME,
    Fh_Vto                DATETIME,
    Fecha_Cpte            DATETIME,
    Resultado             VARCHAR(2)   COLLATE NOCASE,
    Motivo                VARCHAR(250) COLLATE NOCASE,
    CAE                   VARCHAR(20)  COLLATE NOCASE,
    Error                 VARCHAR(500) COLLATE NOCASE,
    VtoCAE                DATETIME,
    SUCURSAL              VARCHAR(4) COLLATE NOCASE GENERATED ALWAYS AS (substr(IdComprobante, 1, 4)) STORED,
    NUMERO                VARCHAR(8) COLLATE NOCASE GENERATED ALWAYS AS (substr(IdComprobante, 5, 8)) STORED,
    LETRA                 VARCHAR(1) COLLATE NOCASE GENERATED ALWAYS AS (substr(IdComprobante, 13, 1)) STORED,
    CONSTRAINT UQ_MV_CPTE_ELECTRONICOS UNIQUE (TC, SUCURSAL, NUMERO, LETRA)
);
CREATE INDEX IX_MV_CPTE_ELECTRONICOS_REQ ON MV_CPTE_ELECTRONICOS (IdRequerimiento);
CREATE VIEW V_MV_CPTE_ELECTRONICOS AS SELECT * FROM MV_CPTE_ELECTRONICOS;
CREATE TRIGGER TI_V_MV_CPTE_ELECTRONICOS INSTEAD OF INSERT ON V_MV_CPTE_ELECTRONICOS
BEGIN
    INSERT INTO MV_CPTE_ELECTRONICOS (IdRequerimiento, CantReg, Presta_Serv, TC, IdComprobante,
        Tipo_Doc, Nro_Doc, Tipo_Cpte, Punto_Vta, Cpte_Desde, Cpte_Hasta, Imp_Total, Imp_NoGrav,
        Imp_NetoGrav, Imp_ImpuestoLiquidado, Imp_Impuestos_Rni, Imp_OPExentas, Fh_Serv_Desde,
        Fh_Serv_Hasta, Fh_Vto, Fecha_Cpte, Resultado, Motivo, CAE, Error, VtoCAE)
    VALUES (NEW.IdRequerimiento, NEW.CantReg, NEW.Presta_Serv, NEW.TC, NEW.IdComprobante,
        NEW.Tipo_Doc, NEW.Nro_Doc, NEW.Tipo_Cpte, NEW.Punto_Vta, NEW.Cpte_Desde, NEW.Cpte_Hasta,
        NEW.Imp_Total, NEW.Imp_NoGrav, NEW.Imp_NetoGrav, NEW.Imp_ImpuestoLiquidado,
        NEW.Imp_Impuestos_Rni, NEW.Imp_OPExentas, NEW.Fh_Serv_Desde, NEW.Fh_Serv_Hasta, NEW.Fh_Vto,
        NEW.Fecha_Cpte, NEW.Resultado, NEW.Motivo, NEW.CAE, NEW.Error, NEW.VtoCAE);
END;
CREATE TRIGGER TU_V_MV_CPTE_ELECTRONICOS INSTEAD OF UPDATE ON V_MV_CPTE_ELECTRONICOS
BEGIN
    UPDATE MV_CPTE_ELECTRONICOS SET IdRequerimiento = NEW.IdRequerimiento, CantReg = NEW.CantReg,
        Presta_Serv = NEW.Presta_Serv, TC = NEW.TC, IdComprobante = NEW.IdComprobante,
        Tipo_Doc = NEW.Tipo_Doc, Nro_Doc = NEW.Nro_Doc, Tipo_Cpte = NEW.Tipo_Cpte,
        Punto_Vta = NEW.Punto_Vta, Cpte_Desde = NEW.Cpte_Desde, Cpte_Hasta = NEW.Cpte_Hasta,
        Imp_Total = NEW.Imp_Total, Imp_NoGrav = NEW.Imp_NoGrav, Imp_NetoGrav = NEW.Imp_NetoGrav,
        Imp_ImpuestoLiquidado = NEW.Imp_ImpuestoLiquidado, Imp_Impuestos_Rni = NEW.Imp_Impuestos_Rni,
        Imp_OPExentas = NEW.Imp_OPExentas, Fh_Serv_Desde = NEW.Fh_Serv_Desde,
        Fh_Serv_Hasta = NEW.Fh_Serv_Hasta, Fh_Vto = NEW.Fh_Vto, Fecha_Cpte = NEW.Fecha_Cpte,
        Resultado = NEW.Resultado, Motivo = NEW.Motivo, CAE = NEW.CAE, Error = NEW.Error,
        VtoCAE = NEW.VtoCAE
    WHERE ID = OLD.ID;
END;
CREATE TRIGGER TD_V_MV_CPTE_ELECTRONICOS INSTEAD OF DELETE ON V_MV_CPTE_ELECTRONICOS
BEGIN
    DELETE FROM MV_CPTE_ELECTRONICOS WHERE ID = OLD.ID;
END;

-- Accounting entry lines. An entry is numbered within its accounting period, operating month
-- and record type; a line number (SECUENCIA) appears once per entry.
CREATE TABLE MV_ASIENTOS (
    Fecha               DATETIME,
    FechaSubDiario      DATETIME,
    MES_OPERATIVO       SMALLINT NOT NULL,
    Periodo             INT NOT NULL DEFAULT 0,
    tc                  VARCHAR(4)   COLLATE NOCASE,
    Sucursal            VARCHAR(4)   COLLATE NOCASE,
    Numero              VARCHAR(8)   COLLATE NOCASE,
    letra               VARCHAR(1)   COLLATE NOCASE,
    CABIMPORTE          DECIMAL(18,4),
    Tipo_Reg            VARCHAR(10)  COLLATE NOCASE NOT NULL DEFAULT '',
    Cuenta              VARCHAR(15)  COLLATE NOCASE,
    Secuencia           INT NOT NULL,
    [numero asiento]    INT NOT NULL,
    DETALLE             VARCHAR(250) COLLATE NOCASE,
    CabCuenta           VARCHAR(15)  COLLATE NOCASE,
    CabNombre           VARCHAR(100) COLLATE NOCASE,
    CabCUIT             VARCHAR(20)  COLLATE NOCASE,
    CabCondIVA          VARCHAR(4)   COLLATE NOCASE,
    LIVA_TIPO           VARCHAR(10)  COLLATE NOCASE,
    LIVA_TOTAL          DECIMAL(18,4),
    LIVA_IMPNETONGRAV   DECIMAL(18,4),
    LIVA_IMPNETOGRAV    DECIMAL(18,4),
    LIVA_ImpIVA         DECIMAL(18,4),
    LIVA_ImpIVA2        DECIMAL(18,4),
    LIVA_ImpIVA3        DECIMAL(18,4),
    LIVA_ImpIVA4        DECIMAL(18,4),
    LIVA_ALICIVA        DECIMAL(18,4),
    LIVA_IMPIVAREC      DECIMAL(18,4),
    LIVA_ALICIVAREC     DECIMAL(18,4),
    LIVA_RET_GANANCIAS  DECIMAL(18,4),
    LIVA_RET_IBTOS      DECIMAL(18,4),
    LIVA_RET_PERC       DECIMAL(18,4),
    [DEBE-HABER]        VARCHAR(1)   COLLATE NOCASE,
    Importe             DECIMAL(18,4),
    Moneda              VARCHAR(4)   COLLATE NOCASE,
    Cotizacion          DECIMAL(18,6),
    idcajas             VARCHAR(4)   COLLATE NOCASE,
    FechaHora_Grabacion DATETIME,
    usuario_logeado     VARCHAR(50)  COLLATE NOCASE,
    UNegocio            VARCHAR(4)   COLLATE NOCASE,
    IDMOTIVO            VARCHAR(4)   COLLATE NOCASE,
    NROCAI              VARCHAR(20)  COLLATE NOCASE,
    FHVTOCAI            DATETIME,
    CONSTRAINT PK_MV_ASIENTOS PRIMARY KEY (Periodo, MES_OPERATIVO, Tipo_Reg, [numero asiento], Secuencia)
);
-- Entries are looked up by the voucher they record.
CREATE INDEX IX_MV_ASIENTOS_CPTE ON MV_ASIENTOS (tc, Sucursal, Numero, letra, Secuencia);

-- Cost-centre allocation of entry lines; numbered like the entries.
CREATE TABLE MV_ASIENTOSCCOSTO (
    PERIODO          INT NOT NULL DEFAULT 0,
    MES_OPERATIVO    SMALLINT NOT NULL,
    TIPO_REG         VARCHAR(10) COLLATE NOCASE NOT NULL DEFAULT '',
    [NUMERO ASIENTO] INT NOT NULL,
    SECUENCIA        INT NOT NULL,
    CCOSTO           VARCHAR(10) COLLATE NOCASE NOT NULL,
    CUENTA           VARCHAR(15) COLLATE NOCASE,
    [DEBE-HABER]     VARCHAR(1)  COLLATE NOCASE,
    IMPORTE          DECIMAL(18,4),
    FECHA            DATETIME,
    CONSTRAINT PK_MV_ASIENTOSCCOSTO PRIMARY KEY (PERIODO, MES_OPERATIVO, TIPO_REG, [NUMERO ASIENTO], SECUENCIA, CCOSTO)
);

-- Cash registers (codes right-aligned to four characters).
CREATE TABLE TA_CAJAS (
    IdCajas      VARCHAR(4)  COLLATE NOCASE NOT NULL,
    Descripcion  VARCHAR(50) COLLATE NOCASE,
    CONFIDENCIAL BIT NOT NULL DEFAULT 0,
    CONSTRAINT PK_TA_CAJAS PRIMARY KEY (IdCajas)
);
CREATE VIEW V_TA_Cajas AS SELECT * FROM TA_CAJAS;
CREATE TRIGGER TI_V_TA_Cajas INSTEAD OF INSERT ON V_TA_Cajas
BEGIN
    INSERT INTO TA_CAJAS (IdCajas, Descripcion, CONFIDENCIAL)
    VALUES (NEW.IdCajas, NEW.Descripcion, COALESCE(NEW.CONFIDENCIAL, 0));
END;
CREATE TRIGGER TU_V_TA_Cajas INSTEAD OF UPDATE ON V_TA_Cajas
BEGIN
    UPDATE TA_CAJAS SET IdCajas = NEW.IdCajas, Descripcion = NEW.Descripcion,
        CONFIDENCIAL = COALESCE(NEW.CONFIDENCIAL, 0)
    WHERE IdCajas = OLD.IdCajas;
END;
CREATE TRIGGER TD_V_TA_Cajas INSTEAD OF DELETE ON V_TA_Cajas
BEGIN
    DELETE FROM TA_CAJAS WHERE IdCajas = OLD.IdCajas;
END;

-- Deposits and article families: only the restricted views of the synonym filter use them here.
CREATE TABLE TA_DEPOSITO (
    IdDeposito   VARCHAR(4)   COLLATE NOCASE NOT NULL,
    Descripcion  VARCHAR(100) COLLATE NOCASE,
    CONFIDENCIAL BIT NOT NULL DEFAULT 0,
    CONSTRAINT PK_TA_DEPOSITO PRIMARY KEY (IdDeposito)
);
CREATE VIEW V_TA_DEPOSITO AS SELECT * FROM TA_DEPOSITO;
CREATE TRIGGER TI_V_TA_DEPOSITO INSTEAD OF INSERT ON V_TA_DEPOSITO
BEGIN
    INSERT INTO TA_DEPOSITO (IdDeposito, Descripcion, CONFIDENCIAL)
    VALUES (NEW.IdDeposito, NEW.Descripcion, COALESCE(NEW.CONFIDENCIAL, 0));
END;

CREATE TABLE TA_FAMILIAS (
    IdFamilia    VARCHAR(4)   COLLATE NOCASE NOT NULL,
    Descripcion  VARCHAR(100) COLLATE NOCASE,
    CONFIDENCIAL BIT NOT NULL DEFAULT 0,
    CONSTRAINT PK_TA_FAMILIAS PRIMARY KEY (IdFamilia)
);
CREATE VIEW V_TA_FAMILIAS AS SELECT * FROM TA_FAMILIAS;
CREATE TRIGGER TI_V_TA_FAMILIAS INSTEAD OF INSERT ON V_TA_FAMILIAS
BEGIN
    INSERT INTO TA_FAMILIAS (IdFamilia, Descripcion, CONFIDENCIAL)
    VALUES (NEW.IdFamilia, NEW.Descripcion, COALESCE(NEW.CONFIDENCIAL, 0));
END;

-- Daily movements per account, and per account and cost centre.
CREATE TABLE AC_CUENTASDIARIO (
    CUENTA VARCHAR(15) COLLATE NOCASE NOT NULL,
    FECHA  DATETIME NOT NULL,
    DEBE   DECIMAL(18,4) NOT NULL DEFAULT 0,
    HABER  DECIMAL(18,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_AC_CUENTASDIARIO PRIMARY KEY (CUENTA, FECHA)
);
CREATE TABLE AC_CUENTASDIARIO_CCOSTO (
    CUENTA VARCHAR(15) COLLATE NOCASE NOT NULL,
    FECHA  DATETIME NOT NULL,
    CCOSTO VARCHAR(10) COLLATE NOCASE NOT NULL,
    DEBE   DECIMAL(18,4) NOT NULL DEFAULT 0,
    HABER  DECIMAL(18,4) NOT NULL DEFAULT 0,
    CONSTRAINT PK_AC_CUENTASDIARIO_CCOSTO PRIMARY KEY (CUENTA, FECHA, CCOSTO)
);

-- Action log of the suite (failed log-in tries among others).
CREATE TABLE MV_CPTEACCIONES (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    TC            VARCHAR(4)   COLLATE NOCASE,
    IdComprobante VARCHAR(50)  COLLATE NOCASE,
    IdComplemento INT DEFAULT 0,
    Tipo_accion   VARCHAR(2)   COLLATE NOCASE,
    FECHAHORA     DATETIME,
    Usuario       VARCHAR(50)  COLLATE NOCASE,
    PC            VARCHAR(100) COLLATE NOCASE,
    SYSTEMUSER    VARCHAR(255) COLLATE NOCASE,
    Proceso       VARCHAR(255) COLLATE NOCASE,
    ProcesoLote   VARCHAR(50)  COLLATE NOCASE,
    Cuenta        VARCHAR(15)  COLLATE NOCASE
);
CREATE VIEW V_MV_CPTEACCIONES AS SELECT * FROM MV_CPTEACCIONES;
CREATE TRIGGER TI_V_MV_CPTEACCIONES INSTEAD OF INSERT ON V_MV_CPTEACCIONES
BEGIN
    INSERT INTO MV_CPTEACCIONES (TC, IdComprobante, IdComplemento, Tipo_accion, FECHAHORA,
        Usuario, PC, SYSTEMUSER, Proceso, ProcesoLote, Cuenta)
    VALUES (NEW.TC, NEW.IdComprobante, COALESCE(NEW.IdComplemento, 0), NEW.Tipo_accion,
        NEW.FECHAHORA, NEW.Usuario, NEW.PC, NEW.SYSTEMUSER, NEW.Proceso, NEW.ProcesoLote, NEW.Cuenta);
END;

-- One row per run of a program of the suite.
CREATE TABLE Control_Acceso (
    ID            INTEGER PRIMARY KEY AUTOINCREMENT,
    Maquina       VARCHAR(100) COLLATE NOCASE,
    Usuario       VARCHAR(50)  COLLATE NOCASE,
    Formulario    VARCHAR(100) COLLATE NOCASE,
    Tarea         VARCHAR(100) COLLATE NOCASE,
    Ingreso       DATETIME,
    NombreUsuario VARCHAR(50)  COLLATE NOCASE
);

-- Failed statements of the shared module (the batch text can be long).
CREATE TABLE AUX_ERR (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    Proceso     VARCHAR(100) COLLATE NOCASE,
    fecha       DATETIME,
    Error       INT,
    Descripcion VARCHAR(250) COLLATE NOCASE,
    Sql         TEXT,
    PC          VARCHAR(100) COLLATE NOCASE,
    Usuario     VARCHAR(50)  COLLATE NOCASE
);

-- What a non-administrator sees.
CREATE VIEW SS_MA_CUENTAS AS
    SELECT * FROM MA_CUENTAS WHERE CONFIDENCIAL = 0;
CREATE TRIGGER TI_SS_MA_CUENTAS INSTEAD OF INSERT ON SS_MA_CUENTAS
BEGIN
    INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA, IMPUTABLE, CONFIDENCIAL)
    VALUES (NEW.CODIGO, NEW.DESCRIPCION, NEW.TIPOVISTA, COALESCE(NEW.IMPUTABLE, 1), COALESCE(NEW.CONFIDENCIAL, 0));
END;
CREATE TRIGGER TU_SS_MA_CUENTAS INSTEAD OF UPDATE ON SS_MA_CUENTAS
BEGIN
    UPDATE MA_CUENTAS SET CODIGO = NEW.CODIGO, DESCRIPCION = NEW.DESCRIPCION,
        TIPOVISTA = NEW.TIPOVISTA, IMPUTABLE = COALESCE(NEW.IMPUTABLE, 1),
        CONFIDENCIAL = COALESCE(NEW.CONFIDENCIAL, 0)
    WHERE CODIGO = OLD.CODIGO;
END;
CREATE TRIGGER TD_SS_MA_CUENTAS INSTEAD OF DELETE ON SS_MA_CUENTAS
BEGIN
    DELETE FROM MA_CUENTAS WHERE CODIGO = OLD.CODIGO;
END;

-- An entry that touches a confidential account is hidden whole, so no one sees half an entry.
CREATE VIEW SS_MV_ASIENTOS AS
    SELECT a.* FROM MV_ASIENTOS a
    WHERE NOT EXISTS (
        SELECT 1 FROM MV_ASIENTOS b INNER JOIN MA_CUENTAS c ON c.CODIGO = b.Cuenta
        WHERE c.CONFIDENCIAL = 1 AND b.Periodo = a.Periodo AND b.MES_OPERATIVO = a.MES_OPERATIVO
          AND b.Tipo_Reg = a.Tipo_Reg AND b.[numero asiento] = a.[numero asiento]);
CREATE TRIGGER TI_SS_MV_ASIENTOS INSTEAD OF INSERT ON SS_MV_ASIENTOS
BEGIN
    INSERT INTO MV_ASIENTOS (Fecha, FechaSubDiario, MES_OPERATIVO, Periodo, tc, Sucursal, Numero,
        letra, CABIMPORTE, Tipo_Reg, Cuenta, Secuencia, [numero asiento], DETALLE, CabCuenta,
        CabNombre, CabCUIT, CabCondIVA, LIVA_TIPO, LIVA_TOTAL, LIVA_IMPNETONGRAV, LIVA_IMPNETOGRAV,
        LIVA_ImpIVA, LIVA_ImpIVA2, LIVA_ImpIVA3, LIVA_ImpIVA4, LIVA_ALICIVA, LIVA_IMPIVAREC,
        LIVA_ALICIVAREC, LIVA_RET_GANANCIAS, LIVA_RET_IBTOS, LIVA_RET_PERC, [DEBE-HABER], Importe,
        Moneda, Cotizacion, idcajas, FechaHora_Grabacion, usuario_logeado, UNegocio, IDMOTIVO,
        NROCAI, FHVTOCAI)
    VALUES (NEW.Fecha, NEW.FechaSubDiario, NEW.MES_OPERATIVO, COALESCE(NEW.Periodo, 0), NEW.tc,
        NEW.Sucursal, NEW.Numero, NEW.letra, NEW.CABIMPORTE, COALESCE(NEW.Tipo_Reg, ''), NEW.Cuenta,
        NEW.Secuencia, NEW.[numero asiento], NEW.DETALLE, NEW.CabCuenta, NEW.CabNombre, NEW.CabCUIT,
        NEW.CabCondIVA, NEW.LIVA_TIPO, NEW.LIVA_TOTAL, NEW.LIVA_IMPNETONGRAV, NEW.LIVA_IMPNETOGRAV,
        NEW.LIVA_ImpIVA, NEW.LIVA_ImpIVA2, NEW.LIVA_ImpIVA3, NEW.LIVA_ImpIVA4, NEW.LIVA_ALICIVA,
        NEW.LIVA_IMPIVAREC, NEW.LIVA_ALICIVAREC, NEW.LIVA_RET_GANANCIAS, NEW.LIVA_RET_IBTOS,
        NEW.LIVA_RET_PERC, NEW.[DEBE-HABER], NEW.Importe, NEW.Moneda, NEW.Cotizacion, NEW.idcajas,
        NEW.FechaHora_Grabacion, NEW.usuario_logeado, NEW.UNegocio, NEW.IDMOTIVO, NEW.NROCAI,
        NEW.FHVTOCAI);
END;
CREATE TRIGGER TU_SS_MV_ASIENTOS INSTEAD OF UPDATE ON SS_MV_ASIENTOS
BEGIN
    UPDATE MV_ASIENTOS SET Fecha = NEW.Fecha, FechaSubDiario = NEW.FechaSubDiario,
        MES_OPERATIVO = NEW.MES_OPERATIVO, Periodo = NEW.Periodo, tc = NEW.tc,
        Sucursal = NEW.Sucursal, Numero = NEW.Numero, letra = NEW.letra,
        CABIMPORTE = NEW.CABIMPORTE, Tipo_Reg = NEW.Tipo_Reg, Cuenta = NEW.Cuenta,
        Secuencia = NEW.Secuencia, [numero asiento] = NEW.[numero asiento], DETALLE = NEW.DETALLE,
        CabCuenta = NEW.CabCuenta, CabNombre = NEW.CabNombre, CabCUIT = NEW.CabCUIT,
        CabCondIVA = NEW.CabCondIVA, LIVA_TIPO = NEW.LIVA_TIPO, LIVA_TOTAL = NEW.LIVA_TOTAL,
        LIVA_IMPNETONGRAV = NEW.LIVA_IMPNETONGRAV, LIVA_IMPNETOGRAV = NEW.LIVA_IMPNETOGRAV,
        LIVA_ImpIVA = NEW.LIVA_ImpIVA, LIVA_ImpIVA2 = NEW.LIVA_ImpIVA2,
        LIVA_ImpIVA3 = NEW.LIVA_ImpIVA3, LIVA_ImpIVA4 = NEW.LIVA_ImpIVA4,
        LIVA_ALICIVA = NEW.LIVA_ALICIVA, LIVA_IMPIVAREC = NEW.LIVA_IMPIVAREC,
        LIVA_ALICIVAREC = NEW.LIVA_ALICIVAREC, LIVA_RET_GANANCIAS = NEW.LIVA_RET_GANANCIAS,
        LIVA_RET_IBTOS = NEW.LIVA_RET_IBTOS, LIVA_RET_PERC = NEW.LIVA_RET_PERC,
        [DEBE-HABER] = NEW.[DEBE-HABER], Importe = NEW.Importe, Moneda = NEW.Moneda,
        Cotizacion = NEW.Cotizacion, idcajas = NEW.idcajas,
        FechaHora_Grabacion = NEW.FechaHora_Grabacion, usuario_logeado = NEW.usuario_logeado,
        UNegocio = NEW.UNegocio, IDMOTIVO = NEW.IDMOTIVO, NROCAI = NEW.NROCAI,
        FHVTOCAI = NEW.FHVTOCAI
    WHERE Periodo = OLD.Periodo AND MES_OPERATIVO = OLD.MES_OPERATIVO AND Tipo_Reg = OLD.Tipo_Reg
      AND [numero asiento] = OLD.[numero asiento] AND Secuencia = OLD.Secuencia;
END;
CREATE TRIGGER TD_SS_MV_ASIENTOS INSTEAD OF DELETE ON SS_MV_ASIENTOS
BEGIN
    DELETE FROM MV_ASIENTOS
    WHERE Periodo = OLD.Periodo AND MES_OPERATIVO = OLD.MES_OPERATIVO AND Tipo_Reg = OLD.Tipo_Reg
      AND [numero asiento] = OLD.[numero asiento] AND Secuencia = OLD.Secuencia;
END;

CREATE VIEW SS_V_TA_CAJAS AS
    SELECT * FROM TA_CAJAS WHERE CONFIDENCIAL = 0;
CREATE TRIGGER TI_SS_V_TA_CAJAS INSTEAD OF INSERT ON SS_V_TA_CAJAS
BEGIN
    INSERT INTO TA_CAJAS (IdCajas, Descripcion, CONFIDENCIAL)
    VALUES (NEW.IdCajas, NEW.Descripcion, COALESCE(NEW.CONFIDENCIAL, 0));
END;
CREATE TRIGGER TU_SS_V_TA_CAJAS INSTEAD OF UPDATE ON SS_V_TA_CAJAS
BEGIN
    UPDATE TA_CAJAS SET IdCajas = NEW.IdCajas, Descripcion = NEW.Descripcion,
        CONFIDENCIAL = COALESCE(NEW.CONFIDENCIAL, 0)
    WHERE IdCajas = OLD.IdCajas;
END;
CREATE TRIGGER TD_SS_V_TA_CAJAS INSTEAD OF DELETE ON SS_V_TA_CAJAS
BEGIN
    DELETE FROM TA_CAJAS WHERE IdCajas = OLD.IdCajas;
END;

-- Read-only restricted views (this program never writes deposits, families or daily movements).
CREATE VIEW SS_V_TA_DEPOSITO AS
    SELECT * FROM TA_DEPOSITO WHERE CONFIDENCIAL = 0;
CREATE VIEW SS_V_TA_FAMILIAS AS
    SELECT * FROM TA_FAMILIAS WHERE CONFIDENCIAL = 0;
CREATE VIEW SS_AC_CUENTASDIARIO AS
    SELECT d.* FROM AC_CUENTASDIARIO d
    WHERE NOT EXISTS (SELECT 1 FROM MA_CUENTAS c WHERE c.CODIGO = d.CUENTA AND c.CONFIDENCIAL = 1);
CREATE VIEW SS_AC_CUENTAS_DIARIO_CCOSTO AS
    SELECT d.* FROM AC_CUENTASDIARIO_CCOSTO d
    WHERE NOT EXISTS (SELECT 1 FROM MA_CUENTAS c WHERE c.CODIGO = d.CUENTA AND c.CONFIDENCIAL = 1);
